/*
 * Colours tolve in two stages: Scan cuts the source into tokens by their spelling, and
 * TTolveClassifier then settles the kinds that depend on their place. The tokens gather in the
 * scanner's array until a piece is full; emitDecided then passes the decided ones at the front to
 * EmitToken and drops them. A string with escapes or an include yields several tokens from one
 * call of Scan.
 */
#include <tinct/tolve.h>

#include "lexers/common.h"
#include "lexers/tolve/classifier.h"

namespace tinct {
namespace {

constexpr TByteSet Controls = TByteSet::Range(0, 31) | "\x7F";
constexpr TByteSet PathEnds = LineBreaks | TByteSet::Range(0, 0) | "\"<>";

void TakeBlanks(TByteScanner& in) {
  in.SkipWhile(Blanks);
  in.Emit(shkDefault);
}

bool TryTake(TByteScanner& in, std::string_view text, TSyntaxHighlightKind kind) {
  if (!in.Skip(text)) return false;
  in.Emit(kind);
  return true;
}

// What follows "[#", as far as it reads like: include "path" #]
void TakeInclude(TByteScanner& in) {
  constexpr std::string_view Word = "include";
  TakeBlanks(in);
  // The blank behind the word is checked before the word is taken, so "includes" is left to the
  // ordinary scan. Whatever was emitted before a mismatch keeps its kind.
  if (!in.In(Blanks, Word.size()) || !TryTake(in, Word, shkDirective)) return;
  TakeBlanks(in);
  const std::string_view closer = in.At("<") ? ">" : "\"";
  if (!TryTake(in, "<", shkSymbol) && !TryTake(in, "\"", shkSymbol)) return;
  in.SkipUntil(PathEnds);
  in.Emit(shkString);
  if (!TryTake(in, closer, shkSymbol)) return;
  TakeBlanks(in);
  TryTake(in, "#]", shkDirective);
}

TSyntaxHighlightKind ScanString(TByteScanner& in) {
  in.Advance();
  // A control byte, line breaks included, ends the string and is not part of it, so a missing
  // quote affects no further line.
  while (!in.In(Controls) && !in.Skip("\"")) {
    // "a\nb" becomes "a as string, \n as escape and b" as string. A backslash before any other
    // byte stays in the string.
    if (in.At("\\") && in.AtAnyOf("\"0\\nrt", 1)) {
      in.Emit(shkString);
      in.Advance(2);
      in.Emit(shkEscape);
    } else {
      in.Advance();
    }
  }
  return shkString;
}

TSyntaxHighlightKind Scan(TByteScanner& in) {
  static const TSyntaxWordTable Words = TSyntaxWordTable()
                                            .AddWords(TolveControlWords, shkKeyword)
                                            .AddWords("Some None Ok Err true false", shkKey);
  if (in.White()) return shkDefault;
  if (SkipWord(in, WordStarts, WordBytes)) return Words.Lookup(in.Passed());
  if (in.SkipWhile(Digits)) return shkNumber;
  if ((in.Cursor == 0 && SkipLineComment(in, "#")) || SkipLineComment(in, "//") || SkipBlock(in, "/*", "*/"))
    return shkComment;
  if (TryTake(in, "[#", shkDirective)) {
    TakeInclude(in);
    return shkDefault;
  }
  if (in.At("\"")) return ScanString(in);
  // Taken whole before OneSign can split them: the classifier compares "[{" and "}]" as single
  // tokens, and a name after ".." must not pass for one after ".".
  if (in.SkipOneOf({"[{", "}]", "#]", ".."})) return shkSymbol;
  if (in.SkipOneOf({"<<=", ">>=", "<<", ">>", "<=", ">=", "!=", "==", ":=", "+=", "-=", "*=", "/=", "%="}))
    return shkOperator;
  return OneSign(in, "%*+-/<=>", "(),.:;?[]{}");
}

}  // namespace

// The tokens go on in pieces of about this many, so that those waiting for their kinds stay in the caches.
constexpr size_t PieceTokens = 4096;

void TTolveSyntaxHighlighter::DoExecute(std::string_view source) {
  TByteScanner in = Start(source, true);
  TSyntaxTokenArray& tokens = in.Collected();
  tokens.reserve(2 * PieceTokens);
  TTolveClassifier classifier;
  size_t nextPiece = PieceTokens;
  const auto emitDecided = [&](bool last) {
    const auto decided = static_cast<ptrdiff_t>(classifier.Classify(tokens, last));
    for (TSyntaxToken& token : std::span(tokens).first(decided)) EmitToken(std::move(token));
    tokens.erase(tokens.begin(), tokens.begin() + decided);
    // Counted from what is left over: with 5 tokens waiting, the next piece is due at 4101.
    nextPiece = tokens.size() + PieceTokens;
  };
  while (!in.AtEnd()) {
    in.Emit(Scan(in));
    if (tokens.size() >= nextPiece) emitDecided(false);
  }
  emitDecided(true);
}

}  // namespace tinct
