#pragma once

#include <cstdint>
#include <string_view>

namespace kivsonar {

// Only reserved words are keywords. Words that mean something in some places only, such as "private", "out"
// and "string", are identifiers, and so is any word after "." or "&".
// clang-format off
enum TTokenKind : uint8_t {
  tkNone, tkIdentifier, tkNumber, tkString, tkComment, tkDirective,

  tkAssign, tkNotEqual, tkLessEqual, tkGreaterEqual, tkDotDot, tkShiftLeft, tkShiftRight, tkPower,
  tkSymmetricDifference, tkPlusAssign, tkMinusAssign, tkStarAssign, tkSlashAssign, tkOpenParen, tkCloseParen,
  tkOpenBracket, tkCloseBracket, tkComma, tkSemicolon, tkColon, tkDot, tkEqual, tkLess, tkGreater, tkPlus,
  tkMinus, tkStar, tkSlash, tkCaret, tkAt,

  tkAnd, tkArray, tkAs, tkAsm, tkBegin, tkCase, tkClass, tkConst, tkConstructor, tkDestructor,
  tkDispInterface, tkDiv, tkDo, tkDownTo, tkElse, tkEnd, tkExcept, tkExports, tkFile, tkFinalization,
  tkFinally, tkFor, tkFunction, tkGoto, tkIf, tkImplementation, tkIn, tkInherited, tkInitialization,
  tkInterface, tkIs, tkLabel, tkLibrary, tkMod, tkNil, tkNot, tkObject, tkOf, tkOr, tkPacked, tkProcedure,
  tkProgram, tkProperty, tkRaise, tkRecord, tkRepeat, tkResourceString, tkSet, tkShl, tkShr, tkThen,
  tkThreadVar, tkTo, tkTry, tkType, tkUnit, tkUntil, tkUses, tkVar, tkWhile, tkWith, tkXor
};
// clang-format on

// The text of a keyword, in lower case, or of an operator or punctuation mark; empty for the other kinds.
std::string_view Spelling(TTokenKind kind);

// A file keeps all its tokens, so they are packed into 24 bytes. A column beyond MaxTokenColumn counts as
// that.
struct TKivSonarToken {
  // As written, and borrowed from the source. A string has its quotes; a comment lacks its delimiters.
  std::string_view Text;
  int32_t Line = 0;
  int32_t Column : 24 = 0;
  TTokenKind Kind : 8 = tkNone;

  bool IsComment() const { return Kind == tkComment; }
  bool IsTrivia() const { return Kind == tkComment || Kind == tkDirective; }
  bool IsKeyword() const { return Kind >= tkAnd; }
  bool IsNumber() const { return Kind == tkNumber; }
  bool IsString() const { return Kind == tkString; }

  // The operator or punctuation mark, or empty.
  std::string_view Punct() const { return IsKeyword() ? std::string_view() : Spelling(Kind); }
};

// How tightly an operator binds: from 1 for "not", "@" and "^" to 4 for comparisons; 0 for anything else.
int PrecedenceRank(TTokenKind kind);
inline int PrecedenceRank(const TKivSonarToken& token) { return PrecedenceRank(token.Kind); }

}  // namespace kivsonar
