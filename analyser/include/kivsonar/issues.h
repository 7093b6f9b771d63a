// Collecting issues, giving them fingerprints, and deciding which are suppressed. Nothing here is locked.

#pragma once

#include <map>
#include <span>
#include <unordered_set>

#include <kivsonar/baseline.h>
#include <kivsonar/config.h>
#include <kivsonar/token.h>
#include <kivsonar/types.h>

namespace kivsonar {

// The text without white space at its ends, and with one blank for each run of it inside.
std::string NormalizeSnippet(std::string_view text);

// Sixteen hexadecimal digits that identify an issue wherever in its file it moves.
std::string ComputeFingerprint(std::string_view ruleId, std::string_view file, std::string_view snippet);

// The message up to " in file ", or else up to " at line ".
std::string StripPositionPhrase(std::string_view message);

// The rules of the issues that diagnostics become, by TKivSonarDiagnosticKind.
inline constexpr std::string_view DiagnosticRuleIds[] = {"ParseError", "ScanError", "ResolveError",
                                                         "FileNotFound"};

class TKivSonarIssueCollector {
 public:
  // These append an issue with the fingerprint of `snippet`, and return its index.
  size_t AddIssue(TKivSonarIssue issue, std::string_view snippet);
  size_t AddIssue(std::string_view ruleId, std::string_view file, int32_t line, int32_t column,
                  int32_t endLine, int32_t endColumn, TKivSonarSeverity severity,
                  TKivSonarIssueType issueType, TKivSonarTier tier, std::string_view messageKey,
                  TKivSonarStringArray args, std::string_view snippet);

  // Appends an issue of the rule ScanError, ParseError, ResolveError or FileNotFound.
  void CollectDiagnostic(const TKivSonarDiagnostic& diagnostic);

  const TKivSonarIssueArray& Issues() const { return FIssues; }
  size_t Count() const { return FIssues.size(); }
  void Clear() { FIssues.clear(); }

 private:
  TKivSonarIssueArray FIssues;
};

struct TKivSonarNoSonarMarker {
  std::string File;
  int32_t Line = 0;
  bool HasReason = false;
  std::string Reason;
};
using TKivSonarNoSonarMarkerArray = std::vector<TKivSonarNoSonarMarker>;

// Whether the text holds "NOSONAR". What follows it, after an optional colon, is the reason.
bool FindNoSonar(std::string_view text, bool& hasReason, std::string& reason);

// The lines on which a comment that holds "NOSONAR" starts.
class TKivSonarSuppressionMap {
 public:
  void AddFile(const std::string& file, std::span<const TKivSonarToken> tokens);

  const TKivSonarNoSonarMarkerArray& Markers() const { return FMarkers; }
  bool IsSuppressed(std::string_view file, int32_t line) const;

  // An issue of the rule "TrackNoSonar" is about the marker itself, and is never suppressed by it.
  bool Suppresses(const TKivSonarIssue& issue) const;

 private:
  TKivSonarNoSonarMarkerArray FMarkers;
  std::map<std::string, std::unordered_set<int32_t>, std::less<>> FLines;
};

// "?" matches one byte and "*" any run, separators included. Case matters. An empty pattern matches all.
bool GlobMatch(std::string_view pattern, std::string_view text);

bool ConfigGlobSuppresses(std::span<const TKivSonarSuppressionGlob> globs, const TKivSonarIssue& issue);

// All the issues, each with the first source that suppresses it: marker, glob, baseline. `map` may be null.
TKivSonarIssueArray ClassifySuppressions(std::span<const TKivSonarIssue> issues,
                                         const TKivSonarSuppressionMap* map,
                                         std::span<const TKivSonarSuppressionGlob> globs = {},
                                         const TKivSonarBaseline& baseline = {});

// The issues that neither a marker nor a glob suppresses. `map` may be null.
TKivSonarIssueArray ApplySuppressions(std::span<const TKivSonarIssue> issues,
                                      const TKivSonarSuppressionMap* map,
                                      std::span<const TKivSonarSuppressionGlob> globs = {});

// These go by the issues' Suppression.
TKivSonarIssueArray ActiveIssues(std::span<const TKivSonarIssue> issues);
size_t SuppressedCount(std::span<const TKivSonarIssue> issues);

// "active", "nosonar", "config" or "baseline".
std::string_view SuppressionSourceName(TKivSonarSuppressionSource source);

}  // namespace kivsonar
