// Splits a grammar written in EBNF into tokens. White space and "(* comments *)" are skipped.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>
#include <kiv/core/set.h>

namespace ebnf {

inline constexpr std::string_view SErrUnterminatedComment = "Unterminated comment block";
inline constexpr std::string_view SErrUnknownToken = "Unknown token: \"%s\" at position %s";
inline constexpr std::string_view SErrUnterminatedString = "Unterminated string literal";

class EEBNFLexer : public kiv::EError {
 public:
  using EError::EError;
};

enum TEBNFTokenType : uint8_t {
  ttUnknown,
  ttIdentifier,
  ttStringLiteral,
  ttEquals,
  ttPipe,
  ttOpenParen,
  ttCloseParen,
  ttOpenBracket,
  ttCloseBracket,
  ttOpenBrace,
  ttCloseBrace,
  ttSemicolon,
  ttQuestion,
  ttEOF
};
using TEBNFTokenTypes = kiv::TSet<TEBNFTokenType>;

// All three count from 1, in bytes.
struct TTokenPosition {
  int32_t Position = 1;
  int32_t Column = 1;
  int32_t Row = 1;

  // Reads like "pos 12 (row: 2, col: 3)".
  std::string ToString() const;
};

struct TToken {
  TEBNFTokenType Type = ttUnknown;
  std::string Value;  // The name, or the text between the quotes; empty for a symbol.
  TTokenPosition Position;
};

class TEBNFLexer {
 public:
  // The text ends at its first NUL, if it has one.
  explicit TEBNFLexer(std::string text);

  // The next token, and ttEOF ever after the last. Raises EEBNFLexer, and stays where the error is.
  TToken GetNextToken();

  TTokenPosition CurrentTokenPos() const { return FPosition; }

 private:
  char Current() const { return FText[FPosition.Position - 1]; }
  char Advance();
  void SkipWhitespace();
  bool SkipComment();
  std::string ReadIdentifier();
  std::string ReadStringLiteral(char quote);

  std::string FText;
  TTokenPosition FPosition;
};

}  // namespace ebnf
