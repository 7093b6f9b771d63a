/*
 * Cuts INI text into sections, keys, operators, values and comments, with one flag kept between
 * calls that tells whether anything but blanks has come before on the line.
 */
#include <tinct/ini.h>

#include <utility>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr TByteSet NameBytes = WordBytes | "-.";
constexpr TByteSet KeyBytes = NameBytes | " ";
constexpr TByteSet SectionEnds = LineBreaks | "]";
constexpr TByteSet ValueEnds = LineBreaks | "#;";

TSyntaxHighlightKind ScanValue(TByteScanner& in) {
  in.SkipWhile(Blanks);
  if (SkipString(in, "\"'", '\\', true)) return shkString;
  in.SkipUntil(ValueEnds);
  // Nothing passed means that the line or source goes on with no value after "=", as in "a="
  // before a line break, and the missing value still gets an empty token.
  if (in.Passed().empty()) in.EmitText("", shkDefault);
  return shkDefault;
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (in.SkipWhile(Blanks)) return shkDefault;
    // Blanks have returned already without touching the flag, so an indented "[" or key still
    // counts as the start of its line.
    const bool atLineStart = std::exchange(FAtLineStart, in.SkipLineBreak());
    if (FAtLineStart) return shkDefault;

    if (in.Skip("[")) {
      if (!atLineStart) return shkSymbol;
      in.SkipUntil(SectionEnds);
      in.Skip("]");
      return shkSection;
    }
    if (SkipLineComment(in, "#") || SkipLineComment(in, ";")) return shkComment;
    // Only a key may hold spaces: "my key = 1" gives the key "my key ", with the space before "="
    // included.
    if (in.SkipWhile(atLineStart ? KeyBytes : NameBytes)) return atLineStart ? shkKey : shkDefault;
    if (in.Skip("=")) {
      in.Emit(shkOperator);
      return in.AtEnd() ? shkDefault : ScanValue(in);
    }
    return in.AtAnyOf("\"'") ? ScanValue(in) : OneByte(in, shkDefault);
  }

 private:
  bool FAtLineStart = true;
};

}  // namespace

void TIniSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
