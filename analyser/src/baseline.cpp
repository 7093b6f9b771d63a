#include <kivsonar/baseline.h>

#include <algorithm>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kiv/json/json.h>

namespace kivsonar {
namespace {

TKivSonarBaselineEntryArray ReadEntries(const kiv::TJsonArray& issues) {
  TKivSonarBaselineEntryArray entries;
  for (const kiv::TJsonValue& element : issues) {
    const kiv::TJsonObject* issue = element.if_object();
    if (!issue || !kiv::FindString(*issue, "fingerprint")) continue;
    const auto text = [&](std::string_view name) {
      return std::string(kiv::FindString(*issue, name).value_or(""));
    };
    entries.push_back({text("fingerprint"), text("ruleId"), text("file")});
  }
  SortAndDedup(entries);
  return entries;
}

}  // namespace

void SortAndDedup(TKivSonarBaselineEntryArray& entries) {
  std::ranges::sort(entries);
  entries.erase(std::ranges::unique(entries, {}, &TKivSonarBaselineEntry::Fingerprint).begin(),
                entries.end());
}

TKivSonarBaseline TKivSonarBaseline::FromIssues(std::span<const TKivSonarIssue> issues) {
  TKivSonarBaseline baseline;
  for (const TKivSonarIssue& issue : issues) {
    baseline.Entries.push_back({issue.Fingerprint, issue.RuleId, issue.File});
  }
  SortAndDedup(baseline.Entries);
  return baseline;
}

bool TKivSonarBaseline::Contains(std::string_view fingerprint) const {
  return std::ranges::binary_search(Entries, fingerprint, std::less<>(),
                                    &TKivSonarBaselineEntry::Fingerprint);
}

TKivSonarIssueArray TKivSonarBaseline::FilterNewCode(std::span<const TKivSonarIssue> issues) const {
  TKivSonarIssueArray fresh;
  for (const TKivSonarIssue& issue : issues) {
    if (!Contains(issue.Fingerprint)) fresh.push_back(issue);
  }
  return fresh;
}

std::string TKivSonarBaseline::ToJSON() const {
  kiv::TJsonArray issues;
  for (const TKivSonarBaselineEntry& entry : Entries) {
    issues.push_back(
        kiv::TJsonObject{{"fingerprint", entry.Fingerprint}, {"ruleId", entry.RuleId}, {"file", entry.File}});
  }
  kiv::TJsonObject root;
  root["_kivsonar"] = kiv::TJsonObject{{"baseline", "1"}, {"version", KivSonarVersion}};
  root["issues"] = std::move(issues);
  return kiv::JsonText(root, {.Indent = 2});
}

bool TKivSonarBaseline::LoadFromJSON(std::string_view text, std::string& error) {
  Entries.clear();
  error.clear();
  try {
    const std::optional<kiv::TJsonValue> root = kiv::ParseJson(text);
    if (!root || !root->is_object()) {
      error = "baseline root must be a JSON object";
    } else if (const kiv::TJsonArray* issues = kiv::FindArray(root->get_object(), "issues")) {
      Entries = ReadEntries(*issues);
    }
  } catch (const kiv::EJsonError& failure) {
    error = kiv::Concat("invalid baseline JSON: ", failure.what());
  }
  return error.empty();
}

bool TKivSonarBaseline::LoadFromFile(std::string_view path, std::string& error) {
  Entries.clear();
  if (!kiv::FileExists(path)) {
    error = kiv::Concat("baseline file not found: ", path);
    return false;
  }
  try {
    return LoadFromJSON(kiv::ReadFile(path), error);
  } catch (const kiv::EStreamError& failure) {
    error = kiv::Concat("cannot read baseline file: ", failure.what());
    return false;
  }
}

}  // namespace kivsonar
