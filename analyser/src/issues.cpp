/*
 * Collects issues and gives each a fingerprint made from its rule, file and normalized snippet.
 * Line and column stay out of it, so an issue keeps its fingerprint when the code above it grows.
 * Diagnostics become issues on the same path, with their message as the snippet.
 */
#include <kivsonar/issues.h>

#include <kiv/core/format.h>
#include <kiv/core/hash.h>
#include <kiv/core/text.h>
#include <kivsonar/messages.h>

namespace kivsonar {
namespace {

std::string_view RuleOf(TKivSonarDiagnosticKind kind) {
  // Kinds past dkFileNotFound count as parse errors, which bounds the index.
  return DiagnosticRuleIds[kind <= dkFileNotFound ? kind : dkParse];
}

}  // namespace

std::string NormalizeSnippet(std::string_view text) {
  std::string normal;
  // A run of blanks is remembered and written as one space only when more text follows, so "  a :=
  // b " becomes "a := b".
  bool gap = false;
  for (const char c : text) {
    const bool blank = kiv::Contains(" \t\r\n", c);
    if (!blank) {
      if (gap && !normal.empty()) normal += ' ';
      normal += c;
    }
    gap = blank;
  }
  return normal;
}

std::string ComputeFingerprint(std::string_view ruleId, std::string_view file, std::string_view snippet) {
  // Without a separator, rule "ab" with file "c" would hash like rule "a" with file "bc".
  constexpr std::string_view Separator = "\x1f";
  const std::string identity = kiv::Concat(ruleId, Separator, file, Separator, NormalizeSnippet(snippet));
  return kiv::Format("%016x", kiv::Fnv1a64(identity));
}

std::string StripPositionPhrase(std::string_view message) {
  size_t end = message.find(" in file ");
  if (end == message.npos) end = message.find(" at line ");
  return std::string(kiv::Trim(message.substr(0, end)));
}

size_t TKivSonarIssueCollector::AddIssue(TKivSonarIssue issue, std::string_view snippet) {
  issue.Fingerprint = ComputeFingerprint(issue.RuleId, issue.File, snippet);
  FIssues.push_back(std::move(issue));
  return FIssues.size() - 1;
}

size_t TKivSonarIssueCollector::AddIssue(std::string_view ruleId, std::string_view file, int32_t line,
                                         int32_t column, int32_t endLine, int32_t endColumn,
                                         TKivSonarSeverity severity, TKivSonarIssueType issueType,
                                         TKivSonarTier tier, std::string_view messageKey,
                                         TKivSonarStringArray args, std::string_view snippet) {
  return AddIssue(TKivSonarIssue::Make(ruleId, file, line, column, endLine, endColumn, severity, issueType,
                                       tier, messageKey, std::move(args)),
                  snippet);
}

void TKivSonarIssueCollector::CollectDiagnostic(const TKivSonarDiagnostic& diagnostic) {
  const auto& [file, line, column, kind, message] = diagnostic;
  AddIssue(RuleOf(kind), file, line, column, line, column, sevMajor, itCodeSmell, tiCertain,
           MessageKeyOf(RuleOf(kind)), {message}, StripPositionPhrase(message));
}

}  // namespace kivsonar
