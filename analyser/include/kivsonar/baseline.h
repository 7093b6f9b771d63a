// The fingerprints of the issues that a project has accepted, so that only new ones stand out.

#pragma once

#include <compare>
#include <span>

#include <kivsonar/types.h>

namespace kivsonar {

struct TKivSonarBaselineEntry {
  std::string Fingerprint;
  std::string RuleId;
  std::string File;

  std::strong_ordering operator<=>(const TKivSonarBaselineEntry&) const = default;
};
using TKivSonarBaselineEntryArray = std::vector<TKivSonarBaselineEntry>;

// Sorts the entries and keeps the first of each fingerprint.
void SortAndDedup(TKivSonarBaselineEntryArray& entries);

struct TKivSonarBaseline {
  TKivSonarBaselineEntryArray Entries;  // As SortAndDedup leaves them.

  static TKivSonarBaseline FromIssues(std::span<const TKivSonarIssue> issues);

  bool Contains(std::string_view fingerprint) const;

  // The issues that the baseline does not contain, in their order.
  TKivSonarIssueArray FilterNewCode(std::span<const TKivSonarIssue> issues) const;

  std::string ToJSON() const;

  // These replace the entries, and never raise: on failure the baseline is empty and `error` says why.
  // Entries without a fingerprint are skipped, and an object without "issues" is an empty baseline.
  bool LoadFromJSON(std::string_view text, std::string& error);
  bool LoadFromFile(std::string_view path, std::string& error);
};

}  // namespace kivsonar
