// The records that every part of the analyser shares. Lines and columns count from 1, columns in bytes, and 0
// means unknown.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/errors.h>

namespace kivsonar {

inline constexpr std::string_view KivSonarVersion = "0.1.0";

// The root of the analyser's errors. Faults in the analysed text are never raised: they become diagnostics.
class EKivSonar : public kiv::EError {
 public:
  using EError::EError;
};

using TKivSonarStringArray = std::vector<std::string>;

enum TKivSonarSeverity : uint8_t { sevInfo, sevMinor, sevMajor, sevCritical, sevBlocker };
enum TKivSonarIssueType : uint8_t { itCodeSmell, itBug, itVulnerability };
enum TKivSonarSuppressionSource : uint8_t { ssActive, ssNoSonar, ssConfig, ssBaseline };

// How sure a rule is of what it reports.
enum TKivSonarTier : uint8_t { tiHeuristic, tiLikely, tiCertain };

struct TKivSonarIssue {
  std::string RuleId;
  std::string File;
  int32_t Line = 0;
  int32_t Column = 0;
  int32_t EndLine = 0;
  int32_t EndColumn = 0;  // Inclusive.
  TKivSonarSeverity Severity = sevInfo;
  TKivSonarIssueType IssueType = itCodeSmell;
  TKivSonarTier Tier = tiHeuristic;
  std::string MessageKey;
  TKivSonarStringArray Args;
  std::string Fingerprint;
  TKivSonarSuppressionSource Suppression = ssActive;

  // An active issue that has no fingerprint yet.
  static TKivSonarIssue Make(std::string_view ruleId, std::string_view file, int32_t line, int32_t column,
                             int32_t endLine, int32_t endColumn, TKivSonarSeverity severity,
                             TKivSonarIssueType issueType, TKivSonarTier tier, std::string_view messageKey,
                             TKivSonarStringArray args) {
    return {std::string(ruleId), std::string(file), line,      column, endLine,
            endColumn,           severity,          issueType, tier,   std::string(messageKey),
            std::move(args)};
  }
};
using TKivSonarIssueArray = std::vector<TKivSonarIssue>;

enum TKivSonarDiagnosticKind : uint8_t { dkParse, dkScan, dkResolve, dkFileNotFound };

// Why a file could not be analysed in full. Positions in the message follow " in file ".
struct TKivSonarDiagnostic {
  std::string File;
  int32_t Line = 0;
  int32_t Column = 0;
  TKivSonarDiagnosticKind Kind = dkParse;
  std::string Message;
};

}  // namespace kivsonar
