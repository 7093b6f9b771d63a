// The report for code-scanning tools: a SARIF 2.1.0 log.

#pragma once

#include <span>

#include <kiv/json/json.h>
#include <kivsonar/types.h>

namespace kivsonar {

// One run, with a result for each issue, suppressed or not. A file's path is its "uri", unescaped.
std::string FormatSarif(std::span<const TKivSonarIssue> issues);

// "note", "warning" or "error".
std::string_view SarifLevel(TKivSonarSeverity severity);

// The parts of a log, for whoever writes one of their own.
kiv::TJsonObject BuildResult(const TKivSonarIssue& issue);
kiv::TJsonObject BuildPhysicalLocation(const TKivSonarIssue& issue);

}  // namespace kivsonar
