#include <kivsonar/issues.h>

#include <algorithm>

#include <kiv/core/stringmap.h>

namespace kivsonar {
namespace {

TKivSonarSuppressionSource SourceOf(const TKivSonarIssue& issue, const TKivSonarSuppressionMap* map,
                                    std::span<const TKivSonarSuppressionGlob> globs,
                                    const TKivSonarBaseline& baseline) {
  // The first source that applies wins: an issue covered by a marker and a glob counts as
  // ssNoSonar. A null map means that no markers are considered.
  if (map && map->Suppresses(issue)) return ssNoSonar;
  if (ConfigGlobSuppresses(globs, issue)) return ssConfig;
  return baseline.Contains(issue.Fingerprint) ? ssBaseline : ssActive;
}

bool IsActive(const TKivSonarIssue& issue) { return issue.Suppression == ssActive; }

}  // namespace

bool FindNoSonar(std::string_view text, bool& hasReason, std::string& reason) {
  constexpr std::string_view Marker = "NOSONAR";
  const size_t start = text.find(Marker);
  std::string_view rest = start == text.npos ? "" : kiv::TrimLeft(text.substr(start + Marker.size()));
  if (rest.starts_with(':')) rest.remove_prefix(1);
  reason = kiv::Trim(rest);
  hasReason = !reason.empty();
  return start != text.npos;
}

void TKivSonarSuppressionMap::AddFile(const std::string& file, std::span<const TKivSonarToken> tokens) {
  bool hasReason = false;
  std::string reason;
  for (const TKivSonarToken& token : tokens) {
    if (!token.IsComment() || !FindNoSonar(token.Text, hasReason, reason)) continue;
    FMarkers.push_back({file, token.Line, hasReason, reason});
    // FMarkers keeps each marker with its reason, while FLines serves the lookup by file and line.
    FLines[file].insert(token.Line);
  }
}

bool TKivSonarSuppressionMap::IsSuppressed(std::string_view file, int32_t line) const {
  const auto* lines = kiv::FindValue(FLines, file);
  return lines && lines->contains(line);
}

bool TKivSonarSuppressionMap::Suppresses(const TKivSonarIssue& issue) const {
  // A marker on the same line would otherwise hide the TrackNoSonar issue; globs and the baseline
  // can still suppress it.
  return issue.RuleId != "TrackNoSonar" && IsSuppressed(issue.File, issue.Line);
}

bool GlobMatch(std::string_view pattern, std::string_view text) {
  // Lets a glob with one empty field select by its other field alone.
  if (pattern.empty()) return true;
  size_t p = 0;
  size_t afterStar = 0;  // Where the pattern goes on after its last star so far; 0 before the first.
  size_t starEnd = 0;    // Where that star's run ends in the text.
  for (size_t t = 0; t < text.size();) {
    // The star is tested first, so that a "*" in the text cannot use it up as a literal character.
    if (p < pattern.size() && pattern[p] == '*') {
      afterStar = ++p;
      starEnd = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (afterStar != 0) {
      // On a mismatch the last star takes in one more character and matching resumes after it. For
      // "a*bc" and "abbc", the "c" fails against the second "b"; the star then covers the first
      // "b" and the rest matches. Earlier stars need no retry.
      p = afterStar;
      t = ++starEnd;
    } else {
      return false;
    }
  }
  // The text is used up, so whatever is left of the pattern may consist of stars only.
  return pattern.find_first_not_of('*', p) == pattern.npos;
}

bool ConfigGlobSuppresses(std::span<const TKivSonarSuppressionGlob> globs, const TKivSonarIssue& issue) {
  return std::ranges::any_of(globs, [&](const TKivSonarSuppressionGlob& glob) {
    return GlobMatch(glob.RuleGlob, issue.RuleId) && GlobMatch(glob.FileGlob, issue.File);
  });
}

TKivSonarIssueArray ClassifySuppressions(std::span<const TKivSonarIssue> issues,
                                         const TKivSonarSuppressionMap* map,
                                         std::span<const TKivSonarSuppressionGlob> globs,
                                         const TKivSonarBaseline& baseline) {
  TKivSonarIssueArray classified(issues.begin(), issues.end());
  for (TKivSonarIssue& issue : classified) issue.Suppression = SourceOf(issue, map, globs, baseline);
  return classified;
}

TKivSonarIssueArray ApplySuppressions(std::span<const TKivSonarIssue> issues,
                                      const TKivSonarSuppressionMap* map,
                                      std::span<const TKivSonarSuppressionGlob> globs) {
  TKivSonarIssueArray kept;
  for (const TKivSonarIssue& issue : issues) {
    // Judged against an empty baseline, so markers and globs decide. The issues kept retain the
    // Suppression value they came with.
    if (SourceOf(issue, map, globs, {}) == ssActive) kept.push_back(issue);
  }
  return kept;
}

TKivSonarIssueArray ActiveIssues(std::span<const TKivSonarIssue> issues) {
  TKivSonarIssueArray active;
  std::ranges::copy_if(issues, std::back_inserter(active), IsActive);
  return active;
}

size_t SuppressedCount(std::span<const TKivSonarIssue> issues) {
  return issues.size() - std::ranges::count_if(issues, IsActive);
}

std::string_view SuppressionSourceName(TKivSonarSuppressionSource source) {
  constexpr std::string_view Names[] = {"active", "nosonar", "config", "baseline"};
  // The names must stand in the order of the enumerators, and a new source needs both a name and a
  // higher bound here. Values beyond the bound read as "active".
  return Names[source <= ssBaseline ? source : ssActive];
}

}  // namespace kivsonar
