/*
 * Colours YAML token by token, with the line's indentation as the main state. At each line start
 * SkipBlockScalarLine measures the indent and decides whether the line belongs to an open block
 * scalar; other lines go through the rules in order, with plain scalars as the last resort.
 */
#include <tinct/yaml.h>

#include <optional>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Constants = "true false True False TRUE FALSE null Null NULL ~";

constexpr TByteSet Spaces = " ";
constexpr TByteSet FlowSigns = ",[]{}";
constexpr TByteSet PropertyEnds = WhiteSpace | FlowSigns;
constexpr TByteSet ScalarEnds = LineBreaks | FlowSigns;

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table = TSyntaxWordTable().AddWords(Constants, shkKey);
  return Table;
}

bool SeparatesAt(const TByteScanner& in, size_t offset) {
  return in.In(WhiteSpace, offset) || in.Rest(offset).empty();
}

// "a #b" holds a comment, "a#b" is one scalar.
bool AtComment(const TByteScanner& in) { return in.At("#") && (in.Cursor == 0 || in.In(WhiteSpace, -1)); }

TSyntaxHighlightKind ScanPlainScalar(TByteScanner& in) {
  // The first byte is taken unconditionally, so the scan always moves on. "a:b" stays whole, while
  // "a: b" stops before the ":" and makes a key.
  do {
    in.Advance();
  } while (!in.AtEnd() && !in.In(ScalarEnds) && !(in.At(":") && SeparatesAt(in, 1)) && !AtComment(in));

  const std::string_view text = kiv::Trim(in.Passed());
  if (in.At(":") || Words().Contains(text)) return shkKey;
  // The first byte alone decides, so "12ab" counts as a number too.
  return !text.empty() && kiv::Contains("+-0123456789", text[0]) ? shkNumber : shkString;
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    // A line taken here leaves FAtLineStart set, so the next one is tested as well.
    if (FAtLineStart && SkipBlockScalarLine(in)) return shkString;
    FAtLineStart = in.SkipLineBreak();
    if (FAtLineStart || in.SkipWhile(Blanks)) return shkDefault;
    if (AtComment(in) && SkipLineComment(in, "#")) return shkComment;
    if (SkipString(in, "\"", '\\', true) || SkipString(in, "'", '\0', true, true)) return shkString;
    if (SkipLineComment(in, ">") || SkipLineComment(in, "|")) {
      FBlockIndent = FLineIndent;
      return shkSymbol;
    }
    if (in.SkipAnyOf("!&*")) {
      in.SkipUntil(PropertyEnds);
      return shkAttribute;
    }
    // A "-" needs white space behind it to be a sign; "-5" goes on to ScanPlainScalar and becomes
    // a number.
    if (in.SkipAnyOf(",:?[]{}") || (in.In(WhiteSpace, 1) && in.Skip("-"))) return shkSymbol;
    if ((SeparatesAt(in, 3) && in.SkipOneOf({"---", "..."})) || SkipLineComment(in, "%")) return shkDirective;
    return ScanPlainScalar(in);
  }

 private:
  // Any other line ends the block.
  bool SkipBlockScalarLine(TByteScanner& in) {
    FLineIndent = in.CountWhile(Spaces);
    const bool empty = in.In(LineBreaks, FLineIndent) || in.Rest(FLineIndent).empty();
    // After an opener on a line indented by 2, a line indented by 4 belongs to the block and one
    // indented by 2 ends it. Empty lines never do.
    if (FBlockIndent && !empty && FLineIndent <= *FBlockIndent) FBlockIndent.reset();
    if (!FBlockIndent) return false;
    in.LineEnd();
    in.SkipLineBreak();
    return true;
  }

  bool FAtLineStart = true;
  size_t FLineIndent = 0;
  std::optional<size_t> FBlockIndent;  // Of the line that opened the block scalar which we are in.
};

}  // namespace

void TYamlSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
