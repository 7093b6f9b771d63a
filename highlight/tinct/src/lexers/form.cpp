/*
 * Splits the text form of a component tree, with lines such as "Left = 8", into tokens. The kind
 * of a word depends on its place, so TLexer remembers between calls whether the line has just
 * begun, whether it is an object's header and how deep in parentheses it is. A fresh TLexer is
 * made for each run.
 */
#include <tinct/form.h>

#include <utility>

#include <kiv/core/text.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr TByteSet NameBytes = WordBytes | ".";

TSyntaxHighlightKind ScanNumber(TByteScanner& in) {
  if (in.SkipAnyOf("+-") && !in.AtAnyOf("$.0123456789")) return shkOperator;
  if (in.Skip("$")) {
    in.SkipWhile(HexDigits);
    return shkNumber;
  }
  in.SkipWhile(Digits);
  // The point is taken only before a digit, so "1.5" is one number but "1." leaves its point
  // behind. The exponent below likewise needs a sign or digit after its marker.
  if (in.In(Digits, 1) && in.Skip(".")) in.SkipWhile(Digits);
  if (in.AtAnyOf("+-0123456789", 1)) SkipExponent(in);
  return shkNumber;
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    // Returns before FAtLineStart is cleared, so the first word of an indented line still counts
    // as its start.
    if (in.SkipWhile(Blanks)) return shkDefault;
    if (in.SkipWhile(LineBreaks)) {
      FAtLineStart = true;
      FInHeader = false;
      return shkDefault;
    }
    const bool atLineStart = std::exchange(FAtLineStart, false);
    if (SkipWord(in, WordStarts, NameBytes)) return KindOfWord(in.Passed(), atLineStart);
    if (in.Skip("=")) return shkOperator;
    if (SkipString(in, "'", '\0', false, true)) return shkString;
    if (SkipCharacterCode(in)) return shkCharacter;
    if (in.AtAnyOf("$+-0123456789")) return ScanNumber(in);
    if (SkipBlock(in, "{", "}")) return shkComment;
    if (in.At("(")) ++FParenDepth;
    // Depth stays at zero for an unmatched ")", as an unsigned count would wrap around.
    // Parentheses in strings and comments were passed above and do not count.
    if (in.At(")") && FParenDepth > 0) --FParenDepth;
    return OneByte(in, shkSymbol);
  }

 private:
  TSyntaxHighlightKind KindOfWord(std::string_view word, bool atLineStart) {
    if (atLineStart) {
      // In "object Form1: TForm1" the first word sets the flag, and both names after it become
      // attributes until a line break clears it.
      FInHeader = kiv::IsOneOfText(word, {"object", "inherited", "inline"});
      if (FInHeader || kiv::IsOneOfText(word, {"end", "item"})) return shkKeyword;
      if (FParenDepth == 0) return shkKey;  // Between parentheses, the lines go on with a value.
    }
    if (FInHeader) return shkAttribute;
    return kiv::IsOneOfText(word, {"true", "false", "nil"}) ? shkKeyword : shkDefault;
  }

  bool FAtLineStart = true;
  bool FInHeader = false;  // On a line such as "object Form1: TForm1".
  size_t FParenDepth = 0;
};

}  // namespace

void TFormSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
