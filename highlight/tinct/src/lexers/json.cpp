/*
 * Cuts JSON into tokens and checks strings, numbers and words on the way, so that broken ones come
 * out as shkInvalid. The helpers pass the bytes of a token and return whether it was well formed,
 * which the lexer turns into a kind. Between calls it keeps one flag, which each punctuation mark
 * sets anew and a string clears.
 */
#include <tinct/json.h>

#include <utility>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr TByteSet NumberBytes = Digits | "+-.eE";

// Passes a valid escape, or as much of an invalid one as belongs to the broken string.
bool SkipEscape(TByteScanner& in) {
  in.Advance();
  if (in.SkipAnyOf("\"/\\bfnrt")) return true;
  if (!in.Skip("u")) return false;
  const std::string_view digits = in.Rest().substr(0, 4);
  const bool valid = digits.size() == 4 && std::ranges::all_of(digits, kiv::IsAsciiHexDigit);
  // With four bytes at hand that are not all hex digits, the cursor stays behind the "u", and the
  // lexer starts afresh from there.
  if (valid || digits.size() < 4) in.Advance(4);
  return valid;
}

// Stops at the first fault, and tells whether there was none.
bool SkipJsonString(TByteScanner& in) {
  // Control characters stop the scan too, so a raw line break inside a string makes it invalid.
  static constexpr TByteSet Special = TByteSet::Range(0, 31) | "\"\\";
  in.Advance();
  for (in.SkipUntil(Special); in.At("\\"); in.SkipUntil(Special)) {
    if (!SkipEscape(in)) return false;
  }
  return in.Skip("\"");
}

bool SkipNumber(TByteScanner& in) {
  in.Skip("-");
  // "012" is passed whole as one invalid token, while "0" and "0.5" go on to the normal path.
  if (in.At("0") && in.In(Digits, 1)) {
    in.SkipWhile(NumberBytes);
    return false;
  }
  if (!in.SkipWhile(Digits) || (in.Skip(".") && !in.SkipWhile(Digits))) return false;
  SkipExponent(in);
  // An exponent passed without digits leaves "e" or a sign as the last byte, which fails here.
  return in.In(Digits, -1);
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.White()) return shkDefault;
    if (in.SkipAnyOf("{,}[]:")) {
      FExpectKey = in.AtAnyOf("{,", -1);
      return shkSymbol;
    }
    if (in.At("\"")) {
      const TSyntaxHighlightKind kind = std::exchange(FExpectKey, false) ? shkKey : shkString;
      return SkipJsonString(in) ? kind : shkInvalid;
    }
    if (in.At("-") || in.In(Digits)) return SkipNumber(in) ? shkNumber : shkInvalid;
    if (in.SkipOneOf({"true", "false", "null"})) return shkKeyword;
    // A misspelt word such as "nul" becomes one invalid token, not one for each letter.
    in.Advance(in.AtAnyOf("tfn") ? in.CountWhile(Letters) : 1);
    return shkInvalid;
  }

 private:
  bool FExpectKey = true;
};

}  // namespace

void TJsonSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
