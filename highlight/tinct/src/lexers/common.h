// Pieces of syntax that many languages share. Each passes its form at the cursor, and tells whether it was
// there.

#pragma once

#include <tinct/scanner.h>

namespace tinct {

inline bool SkipLineComment(TByteScanner& in, std::string_view open) {
  if (!in.Skip(open)) return false;
  in.LineEnd();
  return true;
}

inline bool SkipBlock(TByteScanner& in, std::string_view open, std::string_view close) {
  if (!in.At(open)) return false;
  in.Block(open, close);
  return true;
}

// A string that one of `quotes` opens and the same one closes.
inline bool SkipString(TByteScanner& in, std::string_view quotes, char escape, bool multiline,
                       bool doubled = false) {
  if (!in.AtAnyOf(quotes)) return false;
  const std::string_view quote = in.Rest().substr(0, 1);
  in.Quoted(quote, quote, escape, multiline, doubled);
  return true;
}

// A byte of `starts` and then any of `rest`.
inline bool SkipWord(TByteScanner& in, const TByteSet& starts, const TByteSet& rest) {
  if (!in.In(starts)) return false;
  in.Advance();
  in.SkipWhile(rest);
  return true;
}

// Digits, a point and more digits, each of which may be missing.
inline void SkipMantissa(TByteScanner& in, const TByteSet& digits = Digits) {
  in.SkipWhile(digits);
  if (in.Skip(".")) in.SkipWhile(digits);
}

// A marker, with the sign and digits that may follow it.
inline void SkipExponent(TByteScanner& in, std::string_view markers = "eE", const TByteSet& digits = Digits) {
  if (!in.SkipAnyOf(markers)) return;
  in.SkipAnyOf("+-");
  in.SkipWhile(digits);
}

// Pascal's "#13" and "#$0D".
inline bool SkipCharacterCode(TByteScanner& in) {
  if (!in.Skip("#")) return false;
  in.SkipWhile(in.Skip("$") ? HexDigits : Digits);
  return true;
}

// Passes one byte, and returns the kind that is given.
inline TSyntaxHighlightKind OneByte(TByteScanner& in, TSyntaxHighlightKind kind) {
  in.Advance();
  return kind;
}

// The same for a byte that no other rule takes, which is an operator, a symbol or plain text.
inline TSyntaxHighlightKind OneSign(TByteScanner& in, std::string_view operators, std::string_view symbols) {
  const TSyntaxHighlightKind kind = in.AtAnyOf(operators) ? shkOperator
                                    : in.AtAnyOf(symbols) ? shkSymbol
                                                          : shkDefault;
  in.Unknown();
  return kind;
}

inline constexpr std::string_view BracketsAndSeparators = "(),;[]{}";

}  // namespace tinct
