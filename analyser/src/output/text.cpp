/*
 * Renders issues as plain text: a header, an entry for each issue and a closing count. Suppressed
 * issues are listed with a mark and included in the total, so two issues of which one is
 * suppressed end in "2 issue(s) (1 suppressed).".
 */
#include <kivsonar/output/text.h>

#include <kiv/core/format.h>
#include <kivsonar/issues.h>
#include <kivsonar/messages.h>
#include <kivsonar/output/utils.h>

namespace kivsonar {

std::string FormatText(std::span<const TKivSonarIssue> issues) {
  std::string report = kiv::Format("Kiv-Sonar %s - text report v1\n", KivSonarVersion);
  for (const TKivSonarIssue& issue : issues) {
    report += kiv::Format("%s: %s %s: %s", PositionPrefix(issue), SeverityName(issue.Severity), issue.RuleId,
                          FormatMessage(issue.MessageKey, issue.Args));
    if (issue.Suppression != ssActive) {
      report += kiv::Format(" [suppressed: %s]", SuppressionName(issue.Suppression));
    }
    report += '\n';
  }
  report += kiv::Format("%d issue(s)", issues.size());
  if (const size_t suppressed = SuppressedCount(issues))
    report += kiv::Format(" (%d suppressed)", suppressed);
  return report + '.';
}

std::string PositionPrefix(const TKivSonarIssue& issue) {
  // Gives "a.pas:3:7", "a.pas:3" or "a.pas"; a column without a line is left out.
  if (issue.Line <= 0) return issue.File;
  if (issue.Column <= 0) return kiv::Format("%s:%d", issue.File, issue.Line);
  return kiv::Format("%s:%d:%d", issue.File, issue.Line, issue.Column);
}

}  // namespace kivsonar
