/*
 * Keeps the fingerprints of known issues, so that new ones can be told from old. Entries come from
 * a list of issues or from JSON text, and both ways end in SortAndDedup, on whose order the binary
 * search in Contains relies. ToJSON writes the format that LoadFromJSON accepts. A load empties
 * the entries first, so after a failed one no issue counts as known.
 */
#include <kivsonar/baseline.h>

#include <algorithm>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <kiv/json/json.h>

namespace kivsonar {
namespace {

// Elements that are not objects or have no string fingerprint are skipped without an error; a
// missing rule or file becomes empty text.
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

// A baseline of another format, or a document that is none, would leave every issue active without a word.
std::string FormatError(const kiv::TJsonObject& root) {
  const kiv::TJsonValue* marks = root.if_contains("_kivsonar");
  const kiv::TJsonValue* issues = root.if_contains("issues");
  if (!marks && !issues) return "not a baseline: it has neither \"_kivsonar\" nor \"issues\"";
  if (issues && !issues->is_array()) return "baseline \"issues\" must be a JSON array";
  const kiv::TJsonObject* mark = marks ? marks->if_object() : nullptr;
  const kiv::TJsonValue* format = mark ? mark->if_contains("baseline") : nullptr;
  // A document with "issues" but no mark passes. With a mark the format must be the string "1":
  // the number 1 is refused, and so is a mark that is not an object.
  if (marks && (!format || !format->is_string() || format->get_string() != "1"))
    return kiv::Concat("baseline format ", format ? kiv::JsonText(*format) : "(none)", " is not known; 1 is");
  return "";
}

}  // namespace

// The entries' own order must put the fingerprint first: unique drops only neighbours, and
// Contains searches by fingerprint alone. Fingerprints b, a, a become a, b.
void SortAndDedup(TKivSonarBaselineEntryArray& entries) {
  std::ranges::sort(entries);
  entries.erase(std::ranges::unique(entries, {}, &TKivSonarBaselineEntry::Fingerprint).begin(),
                entries.end());
}

// The issues must have their fingerprints by now, as those without one would collapse into a
// single entry.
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
  // FormatError accepts only this string as the format, so the two must change together; the
  // version is not checked on loading.
  root["_kivsonar"] = kiv::TJsonObject{{"baseline", "1"}, {"version", KivSonarVersion}};
  root["issues"] = std::move(issues);
  return kiv::JsonText(root, {.Indent = 2});
}

bool TKivSonarBaseline::LoadFromJSON(std::string_view text, std::string& error) {
  Entries.clear();
  error.clear();
  try {
    const std::optional<kiv::TJsonValue> root = kiv::ParseJson(kiv::WithoutUtf8Bom(text));
    if (!root || !root->is_object()) {
      error = "baseline root must be a JSON object";
    } else {
      error = FormatError(root->get_object());
      // Null if there is no "issues" array, which after a good mark means an empty baseline and
      // not an error.
      const kiv::TJsonArray* issues = kiv::FindArray(root->get_object(), "issues");
      if (error.empty() && issues) Entries = ReadEntries(*issues);
    }
  } catch (const kiv::EJsonError& failure) {
    error = kiv::Concat("invalid baseline JSON: ", failure.what());
  }
  return error.empty();
}

bool TKivSonarBaseline::LoadFromFile(std::string_view path, std::string& error) {
  Entries.clear();
  if (kiv::DirectoryExists(path)) {
    error = kiv::Concat("baseline file is a folder: ", path);
    return false;
  }
  if (!kiv::FileExists(path)) {
    error = kiv::Concat("baseline file not found: ", path);
    return false;
  }
  // The read can still fail after the checks above, for instance if the file has just been
  // removed.
  try {
    return LoadFromJSON(kiv::ReadFile(path), error);
  } catch (const kiv::EStreamError& failure) {
    error = kiv::Concat("cannot read baseline file: ", failure.what());
    return false;
  }
}

}  // namespace kivsonar
