/*
 * Holds the spelling of each token kind and the binding strength of the operators. Spellings is
 * indexed by TTokenKind, so both must keep the same order; the first six kinds have no fixed text
 * and give an empty one. The scanner builds its table of keywords and symbols from here.
 */
#include <kivsonar/token.h>

#include <iterator>

#include <kivsonar/limits.h>

namespace kivsonar {

// With 64-bit pointers the view takes 16 bytes, which leaves 8 for the line, the column and the
// kind.
static_assert(sizeof(TKivSonarToken) == 24);

namespace {

// clang-format off
constexpr std::string_view Spellings[] = {
    "", "", "", "", "", "",

    ":=", "<>", "<=", ">=", "..", "<<", ">>", "**", "><", "+=", "-=", "*=", "/=", "(", ")", "[", "]", ",", ";",
    ":", ".", "=", "<", ">", "+", "-", "*", "/", "^", "@",

    "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
    "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file", "finalization",
    "finally", "for", "function", "goto", "if", "implementation", "in", "inherited", "initialization",
    "interface", "is", "label", "library", "mod", "nil", "not", "object", "of", "or", "packed", "procedure",
    "program", "property", "raise", "record", "repeat", "resourcestring", "set", "shl", "shr", "then",
    "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "while", "with", "xor"};
// clang-format on
static_assert(std::size(Spellings) == tkXor + 1);

}  // namespace

std::string_view Spelling(TTokenKind kind) { return Spellings[kind]; }

// Rank 1 binds tightest, 4 loosest, and 0 means no operator. ParseNamedType() relies on ranks 2
// and 3 being the operators that may follow a name in a subrange bound.
int PrecedenceRank(TTokenKind kind) {
  // clang-format off
  switch (kind) {
    case tkNot: case tkAt: case tkCaret:
      return 1;
    case tkDiv: case tkMod: case tkAnd: case tkShl: case tkShr: case tkAs:
    case tkStar: case tkSlash: case tkShiftLeft: case tkShiftRight:
      return 2;
    case tkOr: case tkXor: case tkPlus: case tkMinus:
      return 3;
    case tkIn: case tkIs: case tkEqual: case tkNotEqual:
    case tkLess: case tkGreater: case tkLessEqual: case tkGreaterEqual:
      return 4;
    default:
      return 0;
  }
  // clang-format on
}

}  // namespace kivsonar
