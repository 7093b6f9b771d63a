/*
 * Supplies the report writers with printable names for severities and suppression sources.
 */
#include <kivsonar/output/utils.h>

#include <kiv/core/text.h>
#include <kivsonar/issues.h>

namespace kivsonar {

std::string SeverityName(TKivSonarSeverity severity, bool upperCase) {
  constexpr std::string_view Names[] = {"info", "minor", "major", "critical", "blocker"};
  // Names follows the order of the enumeration, and a value above sevBlocker is shown as major.
  const std::string_view name = Names[severity <= sevBlocker ? severity : sevMajor];
  return upperCase ? kiv::UpperCase(name) : std::string(name);
}

std::string_view SuppressionName(TKivSonarSuppressionSource source) { return SuppressionSourceName(source); }

}  // namespace kivsonar
