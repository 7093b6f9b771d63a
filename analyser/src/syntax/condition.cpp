/*
 * Evaluates the expression of a conditional directive while reading it, without building a tree.
 * TEvaluator keeps one token of lookahead; Expression works down through the binary operator ranks
 * to Factor, which reads unary operators, operands and parentheses and leaves names to Named. All
 * values are doubles, and a result other than 0 counts as true.
 */
#include "syntax/condition.h"

#include <cmath>
#include <utility>

#include <kiv/core/numbertext.h>

#include "syntax/scanner.h"
#include "syntax/sourceerror.h"
#include "words.h"

namespace kivsonar {
namespace {

double NumberIn(std::string_view text) {
  // A "$" marks a hexadecimal number, so "$1F" gives 31.
  if (uint64_t bits = 0; text.starts_with('$') && kiv::TryParseInt(text.substr(1), bits, 16)) {
    return static_cast<double>(bits);
  }
  // Starts at 1 for "true" and 0 for any other text, and relies on a failed parse leaving that
  // value alone.
  double value = kiv::SameText(text, "true");
  kiv::TryParseFloat(text, value);
  return value;
}

double Apply(TTokenKind operation, double a, double b) {
  // clang-format off
  switch (operation) {
    // The logical operators yield 1 or 0 rather than combining bits: "6 and 1" is 1. Both sides
    // are already evaluated by now, as their tokens have to be consumed in any case.
    case tkAnd:          return a != 0 && b != 0;
    case tkOr:           return a != 0 || b != 0;
    case tkXor:          return (a != 0) != (b != 0);
    case tkEqual:        return a == b;
    case tkNotEqual:     return a != b;
    case tkLess:         return a < b;
    case tkLessEqual:    return a <= b;
    case tkGreater:      return a > b;
    case tkGreaterEqual: return a >= b;
    case tkPlus:         return a + b;
    case tkMinus:        return a - b;
    case tkStar:         return a * b;
    // A zero divisor gives 0 here and in the next two cases, which keeps infinities and NaN from
    // division out of the comparisons.
    case tkSlash:        return b != 0 ? a / b : 0;
    // Truncates toward zero: -7 div 2 is -3.
    case tkDiv:          return b != 0 ? std::trunc(a / b) : 0;
    case tkMod:          return b != 0 ? std::fmod(a, b) : 0;
    default:             return 0;
  }
  // clang-format on
}

class TEvaluator {
 public:
  TEvaluator(std::string_view text, const TDefines& defines, int pointerSize)
      : FScanner(text), FToken(FScanner.Next()), FDefines(defines), FPointerSize(pointerSize) {}

  // Rank 4 binds loosest. Reading the right operand one rank lower makes operators of equal rank
  // group to the left: "8 - 3 - 2" becomes 5 - 2, which is 3.
  double Expression(int rank = 4) {
    if (rank == 1) return Factor();
    double value = Expression(rank - 1);
    while (PrecedenceRank(FToken) == rank) {
      const TTokenKind operation = Take().Kind;
      value = Apply(operation, value, Expression(rank - 1));
    }
    return value;
  }

 private:
  TKivSonarToken Take() { return std::exchange(FToken, FScanner.Next()); }

  [[noreturn]] static void Fail() { throw ESourceError(dkScan, "The condition is malformed"); }

  double Factor() {
    const TNesting nesting(FDepth, 0, 0);
    const TKivSonarToken token = Take();
    // Takes a single factor, so "not A = B" compares the negated A with B.
    if (token.Kind == tkNot) return Factor() == 0;
    if (token.Kind == tkMinus) return -Factor();
    if (token.IsNumber() || token.IsString()) return NumberIn(token.Text);
    if (token.Kind == tkIdentifier) return Named(token.Text);
    if (token.Kind != tkOpenParen) Fail();
    const double value = Expression();
    if (Take().Kind != tkCloseParen) Fail();
    return value;
  }

  double Named(std::string_view name) {
    // Drops qualifiers and keeps the last part, so "System.SizeOf" is looked up as "SizeOf".
    while (FToken.Kind == tkDot) {
      Take();
      name = Take().Text;
    }
    if (FToken.Kind == tkOpenParen) return Function(name, Argument());
    // Covers the form without parentheses, as in "defined X".
    if (FToken.Kind == tkIdentifier) return Function(name, Take().Text);
    const std::string* value = kiv::FindValue(FDefines, name);
    // A name that is not defined may still be a literal such as True, which NumberIn turns into 1.
    if (!value) return NumberIn(name);
    return value->empty() ? 1 : NumberIn(*value);
  }

  // The last word between the parentheses.
  std::string_view Argument() {
    std::string_view word;
    // Counts nested pairs so as to stop at the parenthesis that closes the first;
    // "(System.Integer)" yields "Integer". Running out of tokens has to fail, or the loop would
    // not end.
    for (int open = 0;;) {
      const TKivSonarToken token = Take();
      if (token.Kind == tkNone) Fail();
      if (token.Kind == tkOpenParen) ++open;
      if (token.Kind == tkCloseParen && --open == 0) return word;
      word = token.Text;
    }
  }

  double Function(std::string_view name, std::string_view argument) const {
    if (kiv::SameText(name, "defined")) return FDefines.contains(argument);
    if (kiv::SameText(name, "undefined")) return !FDefines.contains(argument);
    return kiv::SameText(name, "sizeof") ? SizeOf(argument) : 0;
  }

  int SizeOf(std::string_view type) const {
    if (IsOneOf(type, "Pointer PtrInt PtrUInt NativeInt NativeUInt SizeInt SizeUInt")) return FPointerSize;
    if (IsOneOf(type, "Int64 UInt64 QWord Double")) return 8;
    if (IsOneOf(type, "Integer Cardinal LongInt LongWord Single")) return 4;
    if (IsOneOf(type, "Word SmallInt WideChar")) return 2;
    return IsOneOf(type, "Byte ShortInt Boolean Char AnsiChar") ? 1 : 0;
  }

  // Must be declared before FToken, whose initializer already reads the first token from it.
  TScanner FScanner;
  TKivSonarToken FToken;
  const TDefines& FDefines;
  int FPointerSize;
  int FDepth = 0;
};

}  // namespace

bool EvaluateCondition(std::string_view expression, const TDefines& defines, int pointerSize) {
  return TEvaluator(expression, defines, pointerSize).Expression() != 0;
}

}  // namespace kivsonar
