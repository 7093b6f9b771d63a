/*
 * Writes issues in SonarQube's generic issue format, as one "issues" array in the order given.
 * BuildIssue makes an entry and BuildPrimaryLocation its message and place. Suppressed issues stay
 * in the list and carry the additional key "kivSonarSuppression".
 */
#include <kivsonar/output/sonarjson.h>

#include <kivsonar/messages.h>
#include <kivsonar/output/utils.h>

namespace kivsonar {

using kiv::TJsonObject;

std::string FormatSonarJson(std::span<const TKivSonarIssue> issues) {
  TJsonObject report;
  kiv::TJsonArray& list = report["issues"].emplace_array();
  for (const TKivSonarIssue& issue : issues) list.push_back(BuildIssue(issue));
  report["_kivsonar"] = TJsonObject{{"format", "sonarqube-generic"}, {"version", "1"}};
  return kiv::JsonText(report, {.Indent = 2});
}

std::string_view SonarType(TKivSonarIssueType type) {
  // Whatever is neither a bug nor a vulnerability is reported as a code smell.
  if (type == itBug) return "BUG";
  return type == itVulnerability ? "VULNERABILITY" : "CODE_SMELL";
}

TJsonObject BuildIssue(const TKivSonarIssue& issue) {
  TJsonObject entry{{"engineId", "KivSonar"},
                    {"ruleId", issue.RuleId},
                    {"severity", SeverityName(issue.Severity, true)},
                    {"type", SonarType(issue.IssueType)}};
  entry["primaryLocation"] = BuildPrimaryLocation(issue);
  if (issue.Suppression != ssActive) entry["kivSonarSuppression"] = SuppressionName(issue.Suppression);
  return entry;
}

TJsonObject BuildPrimaryLocation(const TKivSonarIssue& issue) {
  TJsonObject location{{"message", FormatMessage(issue.MessageKey, issue.Args)}, {"filePath", issue.File}};
  if (issue.Line <= 0) return location;

  // Columns count from 0 here and the end is exclusive, so only the start differs from ours.
  TJsonObject& range = location["textRange"].emplace_object();
  range["startLine"] = issue.Line;
  // An issue without an end line is taken to end on the line where it starts.
  range["endLine"] = issue.EndLine > 0 ? issue.EndLine : issue.Line;
  // Columns 5 to 7 become 4 and 7: for the end, counting from 0 and being exclusive cancel out.
  if (issue.Column > 0) range["startColumn"] = issue.Column - 1;
  if (issue.EndColumn > 0) range["endColumn"] = issue.EndColumn;
  return location;
}

}  // namespace kivsonar
