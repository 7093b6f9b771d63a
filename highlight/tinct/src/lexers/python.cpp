/*
 * Cuts Python into tokens, with one flag kept between calls that tells whether only white space
 * has come before on the line. The flag separates a decorator from the "@" operator. String
 * prefixes are tried before names, since they consist of letters, and ScanString() relies on
 * finding the prefix in what has been passed.
 */
#include <tinct/python.h>

#include <utility>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "and as assert async await break class continue def del elif else except finally for from global if "
    "import in is lambda nonlocal not or pass raise return try while with yield";

constexpr std::string_view BuiltIns =
    "True False None Ellipsis NotImplemented bool bytes bytearray complex dict float frozenset int list "
    "memoryview object range set slice str tuple type";

constexpr TByteSet NameStarts = WordStarts | HighBytes;
constexpr TByteSet NameBytes = WordBytes | HighBytes;
constexpr TByteSet DecoratorBytes = NameBytes | ".";
constexpr TByteSet StringPrefixes = "BFRTUbfrtu";
constexpr TByteSet Decimals = Digits | "_";
constexpr TByteSet Hexadecimals = HexDigits | "_";

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table =
      TSyntaxWordTable().AddWords(Keywords, shkKeyword).AddWords(BuiltIns, shkKey);
  return Table;
}

// The cursor is on the quote, after the prefix.
TSyntaxHighlightKind ScanString(TByteScanner& in) {
  const bool raw = kiv::ContainsText(in.Passed(), "r");
  // Needs three equal quotes in a row, so an empty string such as "''" followed by something else
  // is still read with a single quote as its delimiter.
  const bool triple = in.Ch(1) == in.Ch() && in.Ch(2) == in.Ch();
  const std::string_view quote = in.Rest().substr(0, triple ? 3 : 1);
  in.Quoted(quote, quote, '\\', triple);
  return raw ? shkRawString : shkString;
}

TSyntaxHighlightKind ScanNumber(TByteScanner& in) {
  if (in.At("0") && in.AtAnyOf("xXbBoO", 1)) {
    in.Advance(2);
    in.SkipWhile(Hexadecimals);
  } else {
    in.SkipWhile(Decimals);
    // A dot with another dot behind it is not taken as a decimal point. For ".5" the digits before
    // the dot are simply none.
    if (!in.At("..") && in.Skip(".")) in.SkipWhile(Decimals);
    SkipExponent(in, "eE", Decimals);
  }
  in.SkipAnyOf("jJ");
  return shkNumber;
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.White()) {
      // The flag is only ever raised here, so indentation after the line break does not lose it.
      FAtLineStart = FAtLineStart || in.Passed().find_first_of("\r\n") != std::string_view::npos;
      return shkDefault;
    }
    // The exchange stands first so that any token clears the flag, whatever the other tests say.
    // The byte after "@" is checked while the cursor is still on "@", as Skip() would move it.
    if (std::exchange(FAtLineStart, false) && in.In(NameStarts, 1) && in.Skip("@")) {
      in.SkipWhile(DecoratorBytes);
      return shkAttribute;
    }
    // A prefix of length 0 is a plain quote. In "rb'x'" the count is 2 with a quote behind it; in
    // "but" it is 3, so the letters go on to be read as a name.
    if (const size_t prefix = in.CountWhile(StringPrefixes); prefix <= 2 && in.AtAnyOf("\"'", prefix)) {
      in.Advance(prefix);
      return ScanString(in);
    }
    if (SkipWord(in, NameStarts, NameBytes)) return Words().Lookup(in.Passed());
    if (SkipLineComment(in, "#")) return shkComment;
    // At a dot the byte behind it decides, so ".5" is a number and the dot in "a.b" is not.
    if (in.In(Digits, in.At(".") ? 1 : 0)) return ScanNumber(in);
    return OneSign(in, "!%&*+-/<=>@^|~", "(),.:;[]{}");
  }

 private:
  bool FAtLineStart = true;
};

}  // namespace

void TPythonSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
