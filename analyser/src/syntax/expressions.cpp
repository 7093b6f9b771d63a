// Expressions. Operators of one rank, and selectors, are read in a loop and associate to the left.

#include <algorithm>

#include <kivsonar/traversal.h>

#include "syntax/parser.h"

namespace kivsonar {
namespace {

// A result of 1 or less ends the loop in ParseExpression, so such a token is left to the caller.
// The two kinds tested here get their rank before PrecedenceRank is asked.
int BinaryRank(TTokenKind kind) {
  if (kind == tkPower) return 2;
  return kind == tkSymmetricDifference ? 3 : PrecedenceRank(kind);
}

// Whether a ">" before this token compares. Before "(" it is taken not to.
bool StartsOperand(TTokenKind kind) {
  // "-" and "+" count too: in "F(a < b, c > -d)" the "-" shows that two comparisons are passed.
  // After "TList<T>" a "." or ")" is not in the list, so the angle brackets stay type arguments.
  constexpr TTokenKind Starts[] = {tkIdentifier, tkNumber, tkString, tkNil,       tkNot,
                                   tkAt,         tkPlus,   tkMinus,  tkInherited, tkOpenBracket};
  return std::ranges::find(Starts, kind) != std::end(Starts);
}

}  // namespace

// A node that has `operand` as its first child, and starts on the same line.
TBuilder TParser::Extend(TNodeKind kind, TNode& operand) {
  TBuilder node(FModule.NewNode(kind, operand.Line));
  node.Add(rOperand, operand);
  return node;
}

// Takes operators of at most this rank; a smaller rank binds tighter. The right operand is read
// with one rank less, so an operator of equal rank comes back to this loop. For "a ** b ** c",
// with tkPower at 2, the operand b is read with rank 1, which takes no operator, and the result is
// "(a ** b) ** c".
TNode& TParser::ParseExpression(int rank) {
  TNode* left = &ParseFactor();
  for (int found; (found = BinaryRank(FKind)) > 1 && found <= rank;) {
    TBuilder operation = Extend(nkBinary, *left);
    operation->Token = FKind;
    Take();
    operation.Add(rValue, ParseExpression(found - 1));
    left = &*operation;
  }
  return *left;
}

// ".." is no operator of ParseExpression, so it is read only where a range may stand, and it does
// not chain: in "1..2..3" the second ".." is left to the caller.
TNode& TParser::ParseRange() {
  TNode& low = ParseExpression();
  if (!At(tkDotDot)) return low;
  TBuilder range = Extend(nkBinary, low);
  range->Token = Take().Kind;
  range.Add(rValue, ParseExpression());
  return *range;
}

void TParser::ParseRanges(TBuilder& parent, TRole role) {
  do {
    parent.Add(role, ParseRange());
  } while (Accept(tkComma));
}

TNode& TParser::ParseFactor() {
  // Held until the factor with its selectors is read. Each ParseExpression starts here, so this
  // also covers parentheses, arguments and a row of prefix operators.
  const TNesting nesting = Nest();
  if (!At(tkNot) && !At(tkMinus) && !At(tkPlus) && !At(tkAt)) return ParseSelectors(ParsePrimary());
  TBuilder operation(NewFromToken(nkUnary));
  // A prefix operator takes in the selectors but no binary operator: "@a.b" is "@(a.b)", and "-a *
  // b" is "(-a) * b".
  operation.Add(rOperand, ParseFactor());
  return *operation;
}

TNode& TParser::ParsePrimary() {
  switch (FKind) {
    case tkIdentifier: {
      const bool isGeneric = AcceptSpecialize();
      return isGeneric ? ParseTypeName() : NewNamed(nkIdentifier);
    }
    case tkNumber:
    case tkString:
    case tkNil:
    case tkFile: {  // As in SizeOf(file).
      // Fetched first, because NewFromToken moves on to the next token.
      const std::string_view text = Peek().Text;
      TNode& literal = NewFromToken(nkLiteral);
      literal.Name = text;
      return literal;
    }
    case tkCaret: {  // Control characters, such as ^M^J.
      // New leaves the caret in place for the loop, which takes a caret and the token after it in
      // each round. A string right behind them joins the same literal. Name is not set, so the
      // characters themselves are not recorded.
      TNode& literal = New(nkLiteral);
      literal.Token = tkString;
      while (Accept(tkCaret)) Take();
      Accept(tkString);
      return literal;
    }
    case tkOpenBracket: {
      TBuilder set(NewFromToken(nkList));
      if (!At(tkCloseBracket)) ParseRanges(set, rItem);
      Expect(tkCloseBracket);
      return *set;
    }
    case tkInherited: {
      TBuilder inherited(NewFromToken(nkInherited));
      // Only the name is read here. In "inherited Create(1)" ParseSelectors then wraps the whole
      // inherited node in the call.
      if (At(tkIdentifier)) inherited.Add(rValue, NewNamed(nkIdentifier));
      return *inherited;
    }
    case tkOpenParen:
      return ParseParentheses();
    case tkProcedure:
    case tkFunction:
      return ParseAnonymousRoutine();
    default:
      Fail("an expression");
  }
}

// An expression in parentheses or, in an initial value, also "(1, 2)" and "(X: 1; Y: 2)".
TNode& TParser::ParseParentheses() {
  Expect(tkOpenParen);
  TNode* first = nullptr;
  const auto atField = [&] { return At(tkIdentifier) && Peek(1).Kind == tkColon; };
  // Outside an initial value this condition holds every time, so "()" fails there as a missing
  // expression. Inside one, "()" gives an empty list.
  if (!FInInitialValue || (!atField() && !At(tkCloseParen))) {
    first = &ParseExpression();
    if (!FInInitialValue || !At(tkComma)) {
      Expect(tkCloseParen);
      // Plain parentheses leave no node behind. In an initial value "(1)" is likewise just the 1;
      // it takes a comma to make a list.
      return *first;
    }
    Take();
  }

  TBuilder list(New(nkList));
  if (first) list.Add(rItem, *first);
  while (!At(tkCloseParen)) {
    if (atField()) {
      // Drops the field name and its colon, so the list holds the values alone, in the order of
      // the text.
      Take();
      Take();
    }
    list.Add(rItem, ParseExpression());
    // The loop tests for ")" again after a separator, so "(X: 1;)" with a trailing one is
    // accepted.
    if (!Accept(tkComma) && !Accept(tkSemicolon)) break;
  }
  Expect(tkCloseParen);
  return *list;
}

TNode& TParser::ParseSelectors(TNode& primary) {
  // Each round wraps what has been read so far, so the last selector ends up outermost: "a.b[1]^"
  // is a dereference of an index of a member.
  for (TNode* node = &primary;;) {
    if (At(tkDot)) {
      node = &ParseMember(*node);
    } else if (At(tkOpenParen) || At(tkOpenBracket)) {
      node = &ParseCall(*node);
    } else if (At(tkCaret)) {
      node = &*Extend(nkUnary, *node);
      node->Token = Take().Kind;
    } else if (At(tkLess) && FinalName(*node) && AtTypeArguments()) {
      node = &ParseSpecialization(*node);
    } else {
      return *node;
    }
  }
}

TNode& TParser::ParseMember(TNode& operand) {
  TBuilder member = Extend(nkBinary, operand);
  member->Token = Take().Kind;
  // The word is dropped here; the "<" after the name is then met by the loop in ParseSelectors.
  AcceptSpecialize();
  member.Add(rValue, NewNamed(nkIdentifier));
  return *member;
}

TNode& TParser::ParseCall(TNode& callee) {
  TBuilder call = Extend(nkCall, callee);
  // The opening token stays on the node and is what tells a call from an index.
  call->Token = Take().Kind;
  const TTokenKind closer = call->Token == tkOpenParen ? tkCloseParen : tkCloseBracket;
  if (Accept(closer)) return *call;
  do {
    // Formats follow their argument as siblings: "x:8:2, y" adds argument x, formats 8 and 2, then
    // argument y. The order of the children is the only link between them.
    call.Add(rArgument, ParseRange());
    while (Accept(tkColon)) call.Add(rFormat, ParseExpression());
  } while (Accept(tkComma));
  Expect(closer);
  return *call;
}

TNode& TParser::ParseSpecialization(TNode& generic) {
  TBuilder type = Extend(nkSpecialization, generic);
  // FinalName must find a name here; ParseSelectors tests that before it calls.
  type->Name = FinalName(generic)->Name;
  Expect(tkLess);
  do {
    type.Add(rArgument, ParseType());
  } while (Accept(tkComma));
  ExpectCloseAngle();
  return *type;
}

// Only before another name is the word a modifier, so a variable called "specialize" can still be
// used.
bool TParser::AcceptSpecialize() { return Peek(1).Kind == tkIdentifier && AcceptWord("specialize"); }

// Whether the current "<" opens type arguments: only names may stand between it and its ">", and no operand
// after that. One look ahead settles every "<" that it passes, so no token is looked at twice.
bool TParser::AtTypeArguments() {
  std::vector<size_t> open;
  for (size_t i = FIndex; i >= FAnglesKnownUntil; ++i) {
    const TTokenKind kind = FTokens[i]->Kind;
    // ">>" closes two at once. In "a < b >> c" just one is open, so the token falls to the last
    // branch, which clears the stack and leaves a comparison and a shift.
    const size_t closes = kind == tkGreater ? 1 : kind == tkShiftRight ? 2 : 0;
    if (kind == tkLess) {
      open.push_back(i);
    } else if (closes != 0 && closes <= open.size()) {
      // With "<" open at 4 and 6, ">>" records 4 and empties the stack. Reading i + 1 stays within
      // the stream, since its last token is of kind tkNone and no ">".
      if (!StartsOperand(FTokens[i + 1]->Kind)) FTypeArgumentStarts.insert(open[open.size() - closes]);
      open.resize(open.size() - closes);
    } else if (kind != tkIdentifier && kind != tkDot && kind != tkComma) {
      open.clear();
    }
    // This also ends the loop. The token at i + 1 counts as known because the one at i is no name,
    // so a "<" there could not open type arguments. The end token empties the stack as well, so
    // the scan cannot run past it.
    if (open.empty()) FAnglesKnownUntil = i + 2;
  }
  return FTypeArgumentStarts.contains(FIndex);
}

}  // namespace kivsonar
