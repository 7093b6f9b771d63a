// The report for people.

#pragma once

#include <span>

#include <kivsonar/types.h>

namespace kivsonar {

// A heading, a line for each issue, suppressed or not, and the totals, after which no line break follows.
std::string FormatText(std::span<const TKivSonarIssue> issues);

// "file:line:column", as far as they are known.
std::string PositionPrefix(const TKivSonarIssue& issue);

}  // namespace kivsonar
