/*
 * Splits an XPath expression into tokens, one at a time. The constructor already reads the first
 * token, so a caller looks at the current one and asks for the next until tkEndOfStream. GetToken
 * skips blanks and picks a scanner by the characters ahead; the scanners move FPosition and record
 * where the token's text lies, and NextToken then copies that text and looks up its keyword. Text
 * that forms no token throws EXPathLexerError from the call that reaches it, which may be the
 * constructor.
 */
#include <kiv/misc/xpathtokens.h>

#include <libxml/chvalid.h>

#include <algorithm>

#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

using enum TXPathToken;

// By TXPathKeyword.
constexpr std::u16string_view Keywords[] = {
    u"",
    u"ancestor",
    u"ancestor-or-self",
    u"attribute",
    u"child",
    u"descendant",
    u"descendant-or-self",
    u"following",
    u"following-sibling",
    u"namespace",
    u"parent",
    u"preceding",
    u"preceding-sibling",
    u"self",
    u"comment",
    u"text",
    u"processing-instruction",
    u"node",
    u"and",
    u"or",
    u"div",
    u"mod",
    u"last",
    u"position",
    u"count",
    u"id",
    u"local-name",
    u"namespace-uri",
    u"name",
    u"string",
    u"concat",
    u"starts-with",
    u"contains",
    u"substring-before",
    u"substring-after",
    u"substring",
    u"string-length",
    u"normalize-space",
    u"translate",
    u"boolean",
    u"not",
    u"true",
    u"false",
    u"lang",
    u"number",
    u"sum",
    u"floor",
    u"ceiling",
    u"round",
};
// Compares only the counts: a word out of step with its enumerator would still compile and be
// taken for another keyword.
static_assert(std::size(Keywords) == static_cast<size_t>(TXPathKeyword::xkRound) + 1);

// A longer sign stands before one that it starts with.
constexpr std::pair<std::u16string_view, TXPathToken> Signs[] = {
    {u"!=", tkNotEqual},
    {u"..", tkDotDot},
    {u"//", tkSlashSlash},
    {u"::", tkColonColon},
    {u"<=", tkLessEqual},
    {u">=", tkGreaterEqual},
    {u"(", tkLeftBracket},
    {u")", tkRightBracket},
    {u"*", tkAsterisk},
    {u"+", tkPlus},
    {u",", tkComma},
    {u"-", tkMinus},
    {u".", tkDot},
    {u"/", tkSlash},
    {u"<", tkLess},
    {u"=", tkEqual},
    {u">", tkGreater},
    {u"@", tkAt},
    {u"[", tkLeftSquareBracket},
    {u"]", tkRightSquareBracket},
    {u"|", tkPipe},
};

// The naming classes of XML 1.0, without the colon.
bool StartsName(unsigned c) { return c == '_' || xmlIsBaseCharQ(c) || xmlIsIdeographicQ(c); }

// A name goes on through dots and hyphens, so a-b is one name and not a subtraction.
bool ContinuesName(unsigned c) {
  return StartsName(c) || c == '.' || c == '-' || xmlIsDigitQ(c) || xmlIsCombiningQ(c) || xmlIsExtenderQ(c);
}

// Relies on the token types that carry text standing together in the enumeration.
bool HasText(TXPathToken token) { return token >= tkIdentifier && token <= tkVariable; }

}  // namespace

// The match is exact, so Child is no keyword although child is.
TXPathKeyword LookupXPathKeyword(std::u16string_view name) {
  const auto found = std::ranges::find(Keywords, name);
  return found != std::end(Keywords) ? static_cast<TXPathKeyword>(found - Keywords) : TXPathKeyword::xkNone;
}

// There is no range check, so the keyword has to be one of the enumerators.
std::u16string_view XPathKeywordName(TXPathKeyword keyword) { return Keywords[static_cast<size_t>(keyword)]; }

TXPathLexer::TXPathLexer(std::u16string expression) : FExpression(std::move(expression)) { NextToken(); }

TXPathToken TXPathLexer::NextToken() {
  FToken = GetToken();
  // A sign or the end leaves the text of an earlier token in place, so the text counts only for a
  // token that has one.
  if (HasText(FToken)) FTokenText.assign(FExpression, FTokenStart, FTokenLength);
  // A string 'child' gets no keyword, and neither does svg:text, whose prefix is part of the text
  // looked up.
  FTokenKeyword = FToken == tkIdentifier ? LookupXPathKeyword(FTokenText) : TXPathKeyword::xkNone;
  return FToken;
}

TXPathToken TXPathLexer::PeekToken() {
  // Puts the place back even if GetToken throws. The prefix length is not put back and then
  // belongs to the peeked token, while type, text and keyword are still those of the current one.
  const TScopeExit rewind([this, position = FPosition] { FPosition = position; });
  return GetToken();
}

bool TXPathLexer::SkipToken(TXPathToken token) {
  if (FToken != token) return false;
  NextToken();
  return true;
}

TXPathToken TXPathLexer::GetToken() {
  while (xmlIsBlank_ch(Ahead())) ++FPosition;
  FTokenStart = FPosition;
  FTokenLength = 0;
  FPrefixLength = 0;

  // Goes by the position, because Ahead() also gives NUL for a NUL inside the expression, which is
  // an error and not the end.
  if (FPosition == FExpression.size()) return tkEndOfStream;
  if (Ahead() == '"' || Ahead() == '\'') return GetString();
  // Has to come before the signs, or .5 would be read as tkDot and a number. A minus is never part
  // of the number.
  if (IsAsciiDigit(Ahead()) || (Ahead() == '.' && IsAsciiDigit(Ahead(1)))) return GetNumber();
  if (Skip(u"$")) return GetVariable();
  for (const auto& [text, token] : Signs) {
    if (Skip(text)) return token;
  }
  return GetName();
}

TXPathToken TXPathLexer::GetString() {
  FTokenStart = FPosition + 1;
  // Only the same quote ends the string, so the other kind may stand inside. A failed find gives
  // npos, which min turns into the end of the expression.
  FPosition = std::min(FExpression.find(Ahead(), FTokenStart), FExpression.size());
  if (FPosition == FExpression.size()) throw EXPathLexerError(SScannerUnclosedString);
  // For 'ab' at the start, the text begins at 1 and the closing quote is at 3: the length is 2 and
  // the place moves on to 4.
  FTokenLength = FPosition++ - FTokenStart;
  return tkString;
}

TXPathToken TXPathLexer::GetNumber() {
  while (IsAsciiDigit(Ahead())) ++FPosition;
  // The point is optional, and digits may be missing on one side: 12. and .5 are both numbers.
  Skip(u".");
  while (IsAsciiDigit(Ahead())) ++FPosition;
  FTokenLength = FPosition - FTokenStart;
  return tkNumber;
}

TXPathToken TXPathLexer::GetVariable() {
  // Leaves the dollar sign out of the text. Blanks are not skipped here, so the name must follow
  // directly.
  FTokenStart = FPosition;
  if (!ScanQName()) throw EXPathLexerError(SScannerExpectedVarName);
  return tkVariable;
}

TXPathToken TXPathLexer::GetName() {
  if (ScanQName()) return tkIdentifier;
  // ScanQName has failed, and the prefix length tells why: zero means no name at all, otherwise a
  // prefix and colon were read. In svg:* the length is 3, and the token's text becomes svg.
  if (FPrefixLength == 0) throw EXPathLexerError(SScannerInvalidChar);
  if (!Skip(u"*")) throw EXPathLexerError(SScannerMalformedQName);
  FTokenLength = FPrefixLength;
  return tkNSNameTest;
}

// False if there is no name, or only a prefix and its colon.
bool TXPathLexer::ScanQName() {
  if (!ScanName()) return false;
  // A double colon is left for the signs, so child::para gives a name, tkColonColon and a name.
  if (Ahead() == ':' && Ahead(1) != ':') {
    FPrefixLength = FPosition++ - FTokenStart;
    if (!ScanName()) return false;
  }
  FTokenLength = FPosition - FTokenStart;
  return true;
}

bool TXPathLexer::ScanName() {
  if (!StartsName(Ahead())) return false;
  while (ContinuesName(Ahead())) ++FPosition;
  return true;
}

bool TXPathLexer::Skip(std::u16string_view text) {
  // compare takes no more than what is left, so a sign cut short by the end does not match.
  if (FExpression.compare(FPosition, text.size(), text) != 0) return false;
  FPosition += text.size();
  return true;
}

// NUL beyond the end, which belongs to no class of character.
char16_t TXPathLexer::Ahead(size_t distance) const {
  return FPosition + distance < FExpression.size() ? FExpression[FPosition + distance] : u'\0';
}

}  // namespace kiv
