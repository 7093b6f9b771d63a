// The report in SonarQube's generic issue import format.

#pragma once

#include <span>

#include <kiv/json/json.h>
#include <kivsonar/types.h>

namespace kivsonar {

// Every issue, suppressed or not.
std::string FormatSonarJson(std::span<const TKivSonarIssue> issues);

// "CODE_SMELL", "BUG" or "VULNERABILITY".
std::string_view SonarType(TKivSonarIssueType type);

// The parts of a report, for whoever writes one of their own.
kiv::TJsonObject BuildIssue(const TKivSonarIssue& issue);
kiv::TJsonObject BuildPrimaryLocation(const TKivSonarIssue& issue);

}  // namespace kivsonar
