/*
 * Colours XML with a lexer that carries two flags from token to token: whether it is inside a tag,
 * and whether the tag's name is still to come. Markup that starts with "<" and entities are tried
 * first in either state; the rest is read as names, strings and signs inside a tag and as plain
 * text outside.
 */
#include <tinct/xml.h>

#include <utility>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr TByteSet EntityBytes = WordBytes | HighBytes | "#-.";
constexpr TByteSet NameStarts = WordStarts | HighBytes | ":";
constexpr TByteSet NameBytes = NameStarts | Digits | "-.";
constexpr TByteSet TextEnds = "&<";

// Such as a DOCTYPE, whose internal subset may hold further ones.
bool SkipDeclaration(TByteScanner& in) {
  if (!in.Skip("<!")) return false;
  // In <!DOCTYPE a [<!ENTITY b "c">]> the first ">" is passed over at depth 1; "]" returns to 0
  // and the last ">" ends the declaration.
  for (size_t depth = 0; !in.AtEnd() && !(depth == 0 && in.Skip(">"));) {
    if (SkipString(in, "\"'", '\0', true) || SkipBlock(in, "<!--", "-->")) continue;
    if (in.At("[")) ++depth;
    if (in.At("]") && depth > 0) --depth;
    in.Advance();
  }
  return true;
}

class TLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    // Comments and CDATA must come before SkipDeclaration, which would accept their "<!" too.
    if (SkipBlock(in, "<!--", "-->")) return shkComment;
    if (SkipBlock(in, "<![CDATA[", "]]>")) return shkRawString;
    if (SkipBlock(in, "<?", "?>") || SkipDeclaration(in)) return shkDirective;
    if (in.SkipOneOf({"</", "<"})) {
      FInTag = FExpectName = true;
      return shkSymbol;
    }
    if (in.Skip("&")) {
      in.SkipWhile(EntityBytes);
      in.Skip(";");
      return shkEscape;
    }
    if (FInTag) return ScanInTag(in);
    in.SkipUntil(TextEnds);
    return shkDefault;
  }

 private:
  TSyntaxHighlightKind ScanInTag(TByteScanner& in) {
    if (SkipString(in, "\"'", '\0', true)) return shkString;
    if (SkipWord(in, NameStarts, NameBytes))
      return std::exchange(FExpectName, false) ? shkKeyword : shkAttribute;
    // Asked before the sign is consumed. A ">" inside quotes has gone with its string above.
    FInTag = !in.At(">");
    if (in.SkipAnyOf("/=>")) return shkSymbol;
    if (!in.White()) in.Unknown();
    return shkDefault;
  }

  bool FInTag = false;
  bool FExpectName = false;
};

}  // namespace

void TXmlSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TLexer()); }

}  // namespace tinct
