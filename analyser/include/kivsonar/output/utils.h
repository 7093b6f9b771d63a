// The names that the reports share.

#pragma once

#include <kivsonar/types.h>

namespace kivsonar {

// "info", "minor", "major", "critical" or "blocker".
std::string SeverityName(TKivSonarSeverity severity, bool upperCase = false);

// "active", "nosonar", "config" or "baseline".
std::string_view SuppressionName(TKivSonarSuppressionSource source);

}  // namespace kivsonar
