/*
 * Cuts JavaScript into tokens by trying one kind after another at the cursor. The lexer passes
 * white space itself and leaves the rest to ScanToken(), then records whether that token can end
 * an operand. The next call needs this to tell a regular expression from a division, so one lexer
 * object has to see the tokens in source order.
 */
#include <tinct/javascript.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract arguments async await boolean break byte case catch char class const continue debugger "
    "default delete do double else enum eval export extends false final finally float for function goto "
    "if implements import in instanceof int interface let long native new null package private protected "
    "public return short static super switch synchronized this throw throws transient true try typeof "
    "undefined var void while";

constexpr TByteSet NameStarts = WordStarts | "$";
constexpr TByteSet NameBytes = WordBytes | "$";
constexpr TByteSet BinaryDigits = "01";
constexpr TByteSet RegexFlags = "dgimsuvy";

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table = TSyntaxWordTable().AddWords(Keywords, shkKeyword);
  return Table;
}

// What is between braces may hold further backquotes.
TSyntaxHighlightKind ScanTemplate(TByteScanner& in) {
  in.Advance();
  // A backquote closes the template only at depth 0, and Skip() moves the cursor, so the depth has
  // to be tested first. In "`a${`b`}c`" the inner pair is met at depth 1 and passed over. A
  // backslash takes the next byte with it, which keeps "\`" from closing.
  for (size_t depth = 0; !in.AtEnd() && !(depth == 0 && in.Skip("`")); in.Advance(in.At("\\") ? 2 : 1)) {
    if (in.At("{")) ++depth;
    // A "}" in the plain text is ignored at depth 0, where the unsigned count would wrap around.
    if (in.At("}") && depth > 0) --depth;
  }
  return shkRawString;
}

TSyntaxHighlightKind ScanRegex(TByteScanner& in) {
  in.Advance();
  // A "/" inside a character class does not close: in "/[/]/g" the second slash is passed, "]"
  // ends the class, and the third slash closes and takes the flag "g".
  for (bool inClass = false; !in.AtEnd() && !in.In(LineBreaks); in.Advance(in.At("\\") ? 2 : 1)) {
    if (!inClass && in.Skip("/")) {
      in.SkipWhile(RegexFlags);
      break;
    }
    if (in.AtAnyOf("[]")) inClass = in.At("[");
  }
  return shkRegex;
}

TSyntaxHighlightKind ScanNumber(TByteScanner& in) {
  if (in.SkipOneOf({"0x", "0X"})) {
    in.SkipWhile(HexDigits);
  } else if (in.SkipOneOf({"0b", "0B"})) {
    in.SkipWhile(BinaryDigits);
  } else {
    SkipMantissa(in);
    SkipExponent(in);
  }
  return shkNumber;
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.White()) return shkDefault;
    const TSyntaxHighlightKind kind = ScanToken(in);
    // White space has returned before this and leaves the flag alone, so "a / b" still divides. A
    // keyword clears it, so the slash in "return /x/" starts a regular expression.
    FAfterOperand = kind == shkDefault || kind == shkNumber || (kind == shkSymbol && in.AtAnyOf(")]}", -1));
    return kind;
  }

 private:
  TSyntaxHighlightKind ScanToken(TByteScanner& in) const {
    if (SkipWord(in, NameStarts, NameBytes)) return Words().Lookup(in.Passed());
    if (in.SkipAnyOf(BracketsAndSeparators)) return shkSymbol;
    // Comments come before ScanRegex() and the operators, both of which would also accept their
    // first slash.
    if (SkipLineComment(in, "//") || SkipBlock(in, "/*", "*/")) return shkComment;
    if (SkipString(in, "\"'", '\\', true)) return shkString;
    if (in.At("`")) return ScanTemplate(in);
    if (in.In(Digits)) return ScanNumber(in);
    if (in.At("/") && !FAfterOperand) return ScanRegex(in);
    // Each operator is listed ahead of any shorter one that begins it, such as "===" before "==".
    const bool isOperator =
        in.SkipOneOf({"===", "==", "=>", "!==", "!=", "<<", "<=",  ">=>", ">>>", ">=", ">>",
                      "&&",  "||", "++", "+=",  "--", "-=", "**=", "**",  "*=",  "..."}) ||
        in.SkipAnyOf("!%&*+-./:<=>?^|~");
    return isOperator ? shkOperator : OneByte(in, shkInvalid);
  }

  bool FAfterOperand = false;  // A name, a number or a closing bracket, after which "/" divides.
};

}  // namespace

void TJavaScriptSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
