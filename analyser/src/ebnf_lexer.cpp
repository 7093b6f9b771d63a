/*
 * Turns grammar text into tokens on demand, one for each GetNextToken call. The Skip and Read
 * helpers consume text through Advance, which moves FPosition, so a token's start is copied before
 * its text is read. FPosition.Position counts from 1, so as an index into the text it names the
 * character after the current one. Malformed input raises EEBNFLexer.
 */
#include <ebnf/lexer.h>

#include <limits>

#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace ebnf {

std::string TTokenPosition::ToString() const {
  return kiv::Format("pos %d (row: %d, col: %d)", Position, Row, Column);
}

TEBNFLexer::TEBNFLexer(std::string text) : FText(std::move(text)) {
  // At most 2147483646 characters pass, so that even the position just after the last one fits in
  // an int32_t.
  if (FText.size() >= std::numeric_limits<int32_t>::max()) throw EEBNFLexer("The grammar is too long");
}

TToken TEBNFLexer::GetNextToken() {
  // Comments and whitespace may alternate, so both are skipped until no comment follows.
  do {
    SkipWhitespace();
  } while (SkipComment());

  const TTokenPosition start = FPosition;
  const char first = Current();
  if (first == '\0') return {ttEOF, {}, start};
  if (kiv::IsAsciiAlpha(first)) return {ttIdentifier, ReadIdentifier(), start};
  if (first == '\'' || first == '"') return {ttStringLiteral, ReadStringLiteral(first), start};

  constexpr std::string_view Symbols = "=|()[]{};?";  // In the order of their types.
  const size_t symbol = Symbols.find(first);
  if (symbol == Symbols.npos) {
    throw EEBNFLexer(kiv::Format(SErrUnknownToken, std::string(1, first), start.ToString()));
  }
  Advance();
  // For example, '|' has index 1 in Symbols and gives ttEquals + 1.
  return {static_cast<TEBNFTokenType>(ttEquals + symbol), {}, start};
}

char TEBNFLexer::Advance() {
  const char left = Current();
  if (left == '\n') {
    ++FPosition.Row;
    FPosition.Column = 0;
  }
  ++FPosition.Column;
  ++FPosition.Position;
  return left;
}

void TEBNFLexer::SkipWhitespace() {
  while (Current() != '\0' && static_cast<uint8_t>(Current()) <= ' ') Advance();
}

bool TEBNFLexer::SkipComment() {
  if (Current() != '(' || FText[FPosition.Position] != '*') return false;
  Advance();
  // Both opening characters go before the search for the end, so "(*)" does not close itself.
  Advance();
  while (Current() != '\0') {
    if (Advance() == '*' && Current() == ')') {
      Advance();
      return true;
    }
  }
  throw EEBNFLexer(std::string(SErrUnterminatedComment));
}

std::string TEBNFLexer::ReadIdentifier() {
  std::string name;
  while (kiv::IsAsciiAlnum(Current()) || Current() == '_') name += Advance();
  return name;
}

std::string TEBNFLexer::ReadStringLiteral(char quote) {
  // There is no escape: the literal ends at the next quote of the kind that opened it, and the
  // other kind may stand inside.
  Advance();
  std::string text;
  while (Current() != quote) {
    if (Current() == '\0') throw EEBNFLexer(std::string(SErrUnterminatedString));
    text += Advance();
  }
  Advance();
  return text;
}

}  // namespace ebnf
