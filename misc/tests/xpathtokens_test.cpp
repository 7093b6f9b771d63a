/*
 * Checks the lexer's token types, text, keywords and errors. Expressions that should be valid are
 * also compiled by libxml2, so that the expected tokens belong to real XPath.
 */
#include <kiv/misc/xpathtokens.h>

#include <gmock/gmock.h>
#include <libxml/xpath.h>

#include <kiv/core/handle.h>
#include <kiv/core/unicode.h>

namespace kiv {
namespace {

using enum TXPathToken;
using namespace std::string_view_literals;

// Leaves out tkEndOfStream, and lets a lexer error through to the caller.
std::vector<TXPathToken> TokensOf(std::string_view expression) {
  std::vector<TXPathToken> tokens;
  for (TXPathLexer lexer(Utf8ToUtf16(expression)); lexer.Token() != tkEndOfStream; lexer.NextToken())
    tokens.push_back(lexer.Token());
  return tokens;
}

TEST(XPathLexer, SplitsWhatLibxml2Compiles) {
  const std::pair<const char*, std::vector<TXPathToken>> cases[] = {
      {"child::para[position()=1]",
       {tkIdentifier, tkColonColon, tkIdentifier, tkLeftSquareBracket, tkIdentifier, tkLeftBracket,
        tkRightBracket, tkEqual, tkNumber, tkRightSquareBracket}},
      {"..//@x:*|./名前·-a.b",
       {tkDotDot, tkSlashSlash, tkAt, tkNSNameTest, tkPipe, tkDot, tkSlash, tkIdentifier}},
      {"-.5*12.+$p:v\n!='\"'",
       {tkMinus, tkNumber, tkAsterisk, tkNumber, tkPlus, tkVariable, tkNotEqual, tkString}},
      {"f(1<2,3<=4>5>=6)",
       {tkIdentifier, tkLeftBracket, tkNumber, tkLess, tkNumber, tkComma, tkNumber, tkLessEqual, tkNumber,
        tkGreater, tkNumber, tkGreaterEqual, tkNumber, tkRightBracket}}};
  for (const auto& [expression, tokens] : cases) {
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_TRUE((THandle<xmlXPathCompExpr, xmlXPathFreeCompExpr>(xmlXPathCompile(BAD_CAST expression))))
        << expression;
    EXPECT_EQ(TokensOf(expression), tokens) << expression;
  }
}

TEST(XPathLexer, PeekingChangesOnlyThePlace) {
  TXPathLexer lexer(u"ancestor-or-self svg:rect ( 'Child' Child");
  EXPECT_EQ(lexer.PeekToken(), tkIdentifier);
  // This is the prefix of the peeked svg:rect, while the keyword below is still that of the
  // current token.
  EXPECT_EQ(lexer.PrefixLength(), 3u);
  EXPECT_EQ(lexer.TokenKeyword(), TXPathKeyword::xkAncestorOrSelf);

  EXPECT_TRUE(lexer.SkipToken(tkIdentifier));
  // A failed skip stays on svg:rect, so the next call moves to the bracket.
  EXPECT_FALSE(lexer.SkipToken(tkString));
  lexer.NextToken();
  // The bracket has no text of its own, so that of the name before it remains.
  EXPECT_EQ(lexer.TokenText(), u"svg:rect");
  lexer.NextToken();
  EXPECT_EQ(lexer.TokenText(), u"Child");
  lexer.NextToken();
  // Keywords are matched with their case, so Child is a plain name.
  EXPECT_EQ(lexer.TokenKeyword(), TXPathKeyword::xkNone);
}

TEST(XPathLexer, NamesWhatIsWrong) {
  // In a:b:c the name a:b is read first, and the second colon then begins no token. The sv suffix
  // keeps the NUL inside its text. A variable may not end in an asterisk, though a name test may.
  const std::pair<std::string_view, const char*> cases[] = {
      {"'a", SScannerUnclosedString},   {"!", SScannerInvalidChar},      {"a:b:c", SScannerInvalidChar},
      {"a\0b"sv, SScannerInvalidChar},  {"a:1", SScannerMalformedQName}, {"$ a", SScannerExpectedVarName},
      {"$a:*", SScannerExpectedVarName}};
  for (const auto& row : cases) {
    EXPECT_THAT([&] { TokensOf(row.first); }, testing::ThrowsMessage<EXPathLexerError>(row.second))
        << row.first;
  }
}

}  // namespace
}  // namespace kiv
