/*
 * Writes issues as a SARIF 2.1.0 log with a single run, whose results keep the order of the
 * issues. BuildResult makes the object for one issue, and BuildPhysicalLocation the place within
 * it. Suppressed issues are written too, with a "suppressions" entry.
 */
#include <kivsonar/output/sarif.h>

#include <kivsonar/messages.h>
#include <kivsonar/output/utils.h>

namespace kivsonar {
namespace {

using kiv::TJsonArray;
using kiv::TJsonObject;

constexpr std::string_view SchemaUri = "https://json.schemastore.org/sarif-2.1.0-rtm.5.json";

TJsonArray ArrayOf(TJsonObject only) {
  TJsonArray array;
  array.push_back(std::move(only));
  return array;
}

}  // namespace

std::string FormatSarif(std::span<const TKivSonarIssue> issues) {
  TJsonObject run;
  run["tool"].emplace_object()["driver"] = TJsonObject{{"name", "KivSonar"}, {"version", KivSonarVersion}};
  // The array is created before the loop, so a run without issues still has an empty "results".
  TJsonArray& results = run["results"].emplace_array();
  for (const TKivSonarIssue& issue : issues) results.push_back(BuildResult(issue));

  TJsonObject log{{"$schema", SchemaUri}, {"version", "2.1.0"}};
  log["runs"] = ArrayOf(std::move(run));
  return kiv::JsonText(log, {.Indent = 2});
}

std::string_view SarifLevel(TKivSonarSeverity severity) {
  // Five severities share three levels: minor and major both become "warning". The exact one is
  // kept in the property kivSonarSeverity.
  if (severity == sevInfo) return "note";
  return severity == sevCritical || severity == sevBlocker ? "error" : "warning";
}

TJsonObject BuildResult(const TKivSonarIssue& issue) {
  TJsonObject location;
  location["physicalLocation"] = BuildPhysicalLocation(issue);

  TJsonObject result{{"ruleId", issue.RuleId}, {"level", SarifLevel(issue.Severity)}};
  result["message"].emplace_object()["text"] = FormatMessage(issue.MessageKey, issue.Args);
  result["locations"] = ArrayOf(std::move(location));
  result["properties"].emplace_object()["kivSonarSeverity"] = SeverityName(issue.Severity);
  result["partialFingerprints"].emplace_object()["kivSonarFingerprint/v1"] = issue.Fingerprint;
  if (issue.Suppression != ssActive) {
    result["suppressions"] =
        ArrayOf({{"kind", "external"}, {"justification", SuppressionName(issue.Suppression)}});
  }
  return result;
}

TJsonObject BuildPhysicalLocation(const TKivSonarIssue& issue) {
  TJsonObject location;
  location["artifactLocation"].emplace_object()["uri"] = issue.File;
  // Without a line the issue concerns the whole file, and SARIF lines count from 1, so no region
  // is written.
  if (issue.Line <= 0) return location;

  TJsonObject& region = location["region"].emplace_object();
  region["startLine"] = issue.Line;
  if (issue.Column > 0) region["startColumn"] = issue.Column;
  if (issue.EndLine > 0) region["endLine"] = issue.EndLine;
  // An issue that covers columns 5 to 7 gets endColumn 8. Widening before the addition keeps the
  // largest int32_t from overflowing.
  if (issue.EndColumn > 0) region["endColumn"] = int64_t{issue.EndColumn} + 1;  // Exclusive in SARIF.
  return location;
}

}  // namespace kivsonar
