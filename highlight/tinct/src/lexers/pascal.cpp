/*
 * Cuts Pascal into tokens with a plain function, since nothing has to be remembered from one call
 * to the next. An assembler block is the one construct that spans many tokens, and it is handled
 * within a single call, which emits the pieces itself and returns the kind of the last.
 */
#include <tinct/pascal.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "and array asm assembler begin break case const constructor class default destructor div do downto "
    "else end except exit finalization finally for function goto if implementation in inherited "
    "initialization interface nil not object of on operator or override packed private procedure program "
    "property protected public published raise record repeat resourcestring set then try type unit until "
    "uses var virtual while with xor";

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table = TSyntaxWordTable(false).AddWords(Keywords, shkKeyword);
  return Table;
}

bool AtComment(const TByteScanner& in) { return in.At("{") || in.At("(*") || in.At("//"); }

TSyntaxHighlightKind ScanComment(TByteScanner& in) {
  const TSyntaxHighlightKind kind = in.At("{$") ? shkDirective : shkComment;
  if (!SkipBlock(in, "{", "}") && !SkipBlock(in, "(*", "*)")) in.LineEnd();
  return kind;
}

TSyntaxHighlightKind ScanString(TByteScanner& in) {
  size_t characters = 0;
  in.Advance();
  // A doubled quote counts as one character and does not close the string. For "''''" the middle
  // pair makes the count 1, the last quote closes, and the result is shkCharacter.
  for (; !in.AtEnd() && (!in.At("'") || in.At("''")); ++characters) in.Advance(in.At("''") ? 2 : 1);
  in.Skip("'");
  if (characters == 1) return shkCharacter;
  return in.Ch(-1) == '\'' ? shkString : shkInvalid;
}

// Everything through the "end" that follows white space or a comment.
TSyntaxHighlightKind ScanAssembler(TByteScanner& in) {
  while (!in.AtEnd()) {
    // Passed() is empty at the start and right after a comment, where "end" may follow directly.
    // The test of the byte behind it keeps a longer word such as "ending" from closing the block.
    if ((in.Passed().empty() || in.In(WhiteSpace, -1)) && in.AtText("end") && !in.In(WordBytes, 3)) {
      in.Emit(shkAssembler);
      in.Advance(3);
      return shkKeyword;
    }
    if (AtComment(in)) {
      // The code so far goes out first, so that the comment becomes a token of its own. Passing it
      // whole also keeps an "end" inside it from being taken for the closer.
      in.Emit(shkAssembler);
      in.Emit(ScanComment(in));
    } else {
      in.Advance();
    }
  }
  return shkAssembler;
}

TSyntaxHighlightKind Scan(TByteScanner& in) {
  if (in.White()) return shkDefault;
  if (SkipWord(in, WordStarts, WordBytes)) {
    // "asm" is among the keywords as well, but has to be caught before the lookup, because its
    // body follows other rules.
    if (!kiv::SameText(in.Passed(), "asm")) return Words().Lookup(in.Passed());
    in.Emit(shkKeyword);
    return ScanAssembler(in);
  }
  // Comes before the symbols, which would otherwise split "(*" and "//".
  if (AtComment(in)) return ScanComment(in);
  if (in.At("'")) return ScanString(in);
  if (SkipCharacterCode(in)) return shkCharacter;
  if (in.Skip("$")) {
    in.SkipWhile(HexDigits);
    return shkNumber;
  }
  // Only digits are taken, so the range "1..10" gives "1", two dots and "10".
  if (in.SkipWhile(Digits)) return shkNumber;
  return in.Skip(":=") || in.SkipAnyOf("&()*+,-./:;<=>@[]^") ? shkSymbol : OneByte(in, shkInvalid);
}

}  // namespace

void TPascalSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(Scan); }

}  // namespace tinct
