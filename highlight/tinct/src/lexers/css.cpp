/*
 * Splits CSS into tokens without keeping any state between calls: Scan looks at the bytes at the
 * cursor, passes one token and returns its kind. Its tests run from the specific to the general,
 * and several depend on that order because their forms begin alike. Bytes that no test takes
 * become invalid one at a time, so the scan moves on.
 */
#include <tinct/css.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view AtRules =
    "@charset @import @namespace @media @supports @page @font-face @keyframes @webkit-keyframes "
    "@moz-keyframes @ms-keyframes @o-keyframes @document @font-feature-values @viewport @counter-style "
    "@property @layer @container @scope @starting-style @position-try";

constexpr std::string_view Properties =
    "animation background border color display font height margin padding position width flex grid "
    "transform transition opacity z-index top right bottom";

// The length of "@font-feature-values", the longest entry in AtRules. It bounds the search in
// ScanAtRule, so it must grow if a longer rule is added.
constexpr size_t MaxAtRuleLength = 20;

constexpr TByteSet NameBytes = WordBytes | "-";
constexpr TByteSet AtRuleBytes = NameBytes | "@";
constexpr TByteSet UnitBytes = Letters | "%";

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table =
      TSyntaxWordTable().AddWords(AtRules, shkDirective).AddWords(Properties, shkKeyword);
  return Table;
}

bool SkipColor(TByteScanner& in) {
  const size_t digits = in.At("#") ? std::min<size_t>(in.CountWhile(HexDigits, 1), 8) : 0;
  // "#fff" passes as a color, while "#12345" has five digits and is left for SkipSelector, which
  // Scan therefore tries afterwards.
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
  in.Advance(1 + digits);
  return true;
}

bool SkipSelector(TByteScanner& in) {
  if (!in.SkipOneOf({".", "#", "::", ":"})) return SkipBlock(in, "[", "]") || in.Skip("]");
  in.SkipWhile(NameBytes);
  return true;
}

TSyntaxHighlightKind ScanAtRule(TByteScanner& in) {
  size_t length = 1;
  while (length < MaxAtRuleLength && in.In(AtRuleBytes, length)) ++length;
  // For an unknown rule, just the "@" is passed, and the name after it is scanned by the next
  // call.
  if (!Words().Contains(in.Rest().substr(0, length))) return OneByte(in, shkSymbol);
  in.Advance(length);
  return shkDirective;
}

TSyntaxHighlightKind Scan(TByteScanner& in) {
  if (in.White()) return shkDefault;
  // Must come before the word test, which would take "url" as a plain word and leave the
  // parenthesis on its own.
  if (in.At("url(")) {
    in.Advance(3);
    in.Block("(", ")", true);
    return shkString;
  }
  if (SkipWord(in, Letters, NameBytes)) return Words().Lookup(in.Passed());
  if (in.In(Digits)) {
    SkipMantissa(in);
    in.SkipWhile(UnitBytes);
    return shkNumber;
  }
  // Must come before the operators, which include "/".
  if (SkipBlock(in, "/*", "*/")) return shkComment;
  if (in.SkipAnyOf("(),;{}")) return shkSymbol;
  if (in.SkipAnyOf("!*+=>~/")) return shkOperator;
  if (SkipString(in, "\"'", '\\', true)) return shkString;
  if (SkipColor(in)) return shkNumber;
  if (SkipSelector(in)) return shkDefault;
  return in.At("@") ? ScanAtRule(in) : OneByte(in, shkInvalid);
}

}  // namespace

void TCssSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(Scan); }

}  // namespace tinct
