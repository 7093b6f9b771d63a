// The tokens and keywords of XPath 1.0, for a parser to consume one at a time.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>

namespace kiv {

class EXPathError : public EError {
 public:
  using EError::EError;
};

class EXPathLexerError : public EXPathError {
 public:
  using EXPathError::EXPathError;
};

// For the parser and evaluator that are built on the lexer.
class EXPathParserError : public EXPathError {
 public:
  using EXPathError::EXPathError;
};

class EXPathEvaluationError : public EXPathError {
 public:
  using EXPathError::EXPathError;
};

inline constexpr const char* SScannerUnclosedString = "String literal was not closed";
inline constexpr const char* SScannerInvalidChar = "Invalid character";
inline constexpr const char* SScannerMalformedQName = "Expected \"*\" or local part after colon";
inline constexpr const char* SScannerExpectedVarName = "Expected variable name after \"$\"";

enum class TXPathToken : uint8_t {
  tkInvalid,
  tkEndOfStream,
  tkIdentifier,
  tkNSNameTest,  // "prefix:*"
  tkString,
  tkNumber,
  tkVariable,
  tkLeftBracket,
  tkRightBracket,
  tkAsterisk,
  tkPlus,
  tkComma,
  tkMinus,
  tkDot,
  tkDotDot,
  tkSlash,
  tkSlashSlash,
  tkColonColon,
  tkLess,
  tkLessEqual,
  tkEqual,
  tkNotEqual,
  tkGreater,
  tkGreaterEqual,
  tkAt,
  tkLeftSquareBracket,
  tkRightSquareBracket,
  tkPipe
};

// The axes, node types, operators and core functions.
enum class TXPathKeyword : uint8_t {
  xkNone,
  xkAncestor,
  xkAncestorOrSelf,
  xkAttribute,
  xkChild,
  xkDescendant,
  xkDescendantOrSelf,
  xkFollowing,
  xkFollowingSibling,
  xkNamespace,
  xkParent,
  xkPreceding,
  xkPrecedingSibling,
  xkSelf,
  xkComment,
  xkText,
  xkProcessingInstruction,
  xkNode,
  xkAnd,
  xkOr,
  xkDiv,
  xkMod,
  xkLast,
  xkPosition,
  xkCount,
  xkId,
  xkLocalName,
  xkNamespaceUri,
  xkName,
  xkString,
  xkConcat,
  xkStartsWith,
  xkContains,
  xkSubstringBefore,
  xkSubstringAfter,
  xkSubstring,
  xkStringLength,
  xkNormalizeSpace,
  xkTranslate,
  xkBoolean,
  xkNot,
  xkTrue,
  xkFalse,
  xkLang,
  xkNumber,
  xkSum,
  xkFloor,
  xkCeiling,
  xkRound
};

// Compares exactly; xkNone for any other name.
TXPathKeyword LookupXPathKeyword(std::u16string_view name);

// Empty for xkNone.
std::u16string_view XPathKeywordName(TXPathKeyword keyword);

// Whatever moves it on raises EXPathLexerError for text that is no token. For one thread at a time.
class TXPathLexer {
 public:
  // Reads the first token.
  explicit TXPathLexer(std::u16string expression);

  TXPathToken Token() const { return FToken; }

  // The text of the latest name, number or string: a variable without its "$", a string without its quotes, a
  // tkNSNameTest without its ":*".
  const std::u16string& TokenText() const { return FTokenText; }

  // xkNone unless the token is an identifier. Whether it acts as a keyword is for the parser to say.
  TXPathKeyword TokenKeyword() const { return FTokenKeyword; }

  // Of the token that was last read or peeked at: where its text is, counting from 0, and the length of its
  // prefix.
  size_t TokenStart() const { return FTokenStart; }
  size_t TokenLength() const { return FTokenLength; }
  size_t PrefixLength() const { return FPrefixLength; }

  TXPathToken NextToken();

  // The kind of the token after the current one.
  TXPathToken PeekToken();

  // Moves on if the current token is `token`, and returns whether it was.
  bool SkipToken(TXPathToken token);

 private:
  TXPathToken GetToken();
  TXPathToken GetString();
  TXPathToken GetNumber();
  TXPathToken GetVariable();
  TXPathToken GetName();
  bool ScanQName();
  bool ScanName();
  bool Skip(std::u16string_view text);
  char16_t Ahead(size_t distance = 0) const;

  std::u16string FExpression;
  size_t FPosition = 0;
  TXPathToken FToken = TXPathToken::tkInvalid;
  std::u16string FTokenText;
  TXPathKeyword FTokenKeyword = TXPathKeyword::xkNone;
  size_t FTokenStart = 0;
  size_t FTokenLength = 0;
  size_t FPrefixLength = 0;
};

}  // namespace kiv
