/*
 * Splits Go source into tokens, one per call of Scan, with no state between calls. Words are
 * looked up in a single table, where built-in names carry a marker kind that Scan replaces with a
 * keyword in the "builtin" category. Numbers go to ScanNumber; the other forms are tried in an
 * order that lets longer ones win over their own beginnings.
 */
#include <tinct/go.h>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "break case chan const continue default defer else fallthrough for func go goto if import interface "
    "map package range return select struct switch type var";

constexpr std::string_view BuiltIns =
    "any append bool byte cap clear close comparable complex complex128 complex64 copy delete error false "
    "float32 float64 imag int int16 int32 int64 int8 iota len make max min new nil panic print println "
    "real recover rune string true uint uint16 uint32 uint64 uint8 uintptr";

constexpr TByteSet NameStarts = WordStarts | HighBytes;
constexpr TByteSet NameBytes = WordBytes | HighBytes;
// This set and the three below include "_", so that a number such as 1_000 stays in one piece.
constexpr TByteSet Binaries = "01_";
constexpr TByteSet Octals = "01234567_";
constexpr TByteSet Decimals = Digits | "_";
constexpr TByteSet Hexadecimals = HexDigits | "_";

// Here shkKey only marks a word as built in.
const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table =
      TSyntaxWordTable().AddWords(Keywords, shkKeyword).AddWords(BuiltIns, shkKey);
  return Table;
}

TSyntaxHighlightKind ScanNumber(TByteScanner& in) {
  if (in.SkipOneOf({"0b", "0B"})) {
    in.SkipWhile(Binaries);
  } else if (in.SkipOneOf({"0o", "0O"})) {
    in.SkipWhile(Octals);
  } else {
    const bool isHex = in.SkipOneOf({"0x", "0X"});
    SkipMantissa(in, isHex ? Hexadecimals : Decimals);
    // In hexadecimal, "e" is a digit, so the exponent is marked by "p" and its own digits are
    // decimal: 0x1p-2 passes "0x", "1" and then "p-2".
    SkipExponent(in, isHex ? "pP" : "eE", Decimals);
  }
  in.Skip("i");
  return shkNumber;
}

TSyntaxHighlightKind Scan(TByteScanner& in) {
  // Registered once, on the first call, so that later calls need not take the category lock.
  static const int BuiltInCategory = TSyntaxHighlighter::RegisterCategory("builtin");
  if (in.White()) return shkDefault;
  if (SkipWord(in, NameStarts, NameBytes)) {
    const TSyntaxHighlightKind kind = Words().Lookup(in.Passed());
    // This emits the word, so the shkKey returned below has no text left to apply to.
    if (kind == shkKey) in.Emit(shkKeyword, BuiltInCategory);
    return kind;
  }
  if (in.SkipAnyOf(BracketsAndSeparators)) return shkSymbol;
  // Must come before the plain "//" comment, which would take these lines too.
  if (SkipLineComment(in, "//go:") || SkipLineComment(in, "// +build")) return shkDirective;
  if (SkipLineComment(in, "//") || SkipBlock(in, "/*", "*/")) return shkComment;
  if (SkipString(in, "\"", '\\', false)) return shkString;
  if (SkipString(in, "'", '\\', false)) return shkCharacter;
  if (SkipBlock(in, "`", "`")) return shkRawString;
  // At a point, the byte after it decides: ".5" is a number, while the point in "a.b" falls
  // through to the operators.
  if (in.In(Digits, in.At(".") ? 1 : 0)) return ScanNumber(in);
  // These take no "=" after them, unlike those below, where "<<" and "=" join into "<<=". They
  // also come first so that "&&" is not read as two "&".
  if (in.SkipOneOf({"++", "--", "||", "&&", "<-", "...", ".", "~"})) return shkOperator;
  if (!in.SkipOneOf({"&^", "<<", ">>"}) && !in.SkipAnyOf("!%*/:=^+-|&<>")) return OneByte(in, shkInvalid);
  in.Skip("=");
  return shkOperator;
}

}  // namespace

void TGoSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(Scan); }

}  // namespace tinct
