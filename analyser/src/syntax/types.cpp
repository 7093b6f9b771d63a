// Types.

#include "syntax/parser.h"

namespace kivsonar {

TNode& TParser::ParseType() {
  const TNesting nesting = Nest();
  // "bitpacked" is no keyword, so it is taken as a modifier only before a keyword, as in
  // "bitpacked record"; elsewhere it may be a type's name.
  if (!Accept(tkPacked) && Peek(1).IsKeyword()) AcceptWord("bitpacked");
  switch (FKind) {
    case tkIdentifier:
      return ParseNamedType();
    case tkCaret:
      return ParseTypeOf(nkPointerType);
    case tkSet:
    case tkFile:
      return ParseTypeOf(nkContainerType);
    case tkArray:
      return ParseArrayType();
    case tkOpenParen:
      return ParseEnumType();
    case tkProcedure:
    case tkFunction:
      return ParseRoutineType();
    case tkClass:
      return Peek(1).Kind == tkOf ? ParseTypeOf(nkClassOfType) : ParseStructType();
    case tkRecord:
    case tkObject:
    case tkInterface:
    case tkDispInterface:
      return ParseStructType();
    case tkType:
      if (AtWord("helper", 1)) return ParseStructType();
      // "type TFoo" gives the node of TFoo alone; the word "type" leaves no trace in the tree.
      Take();
      return ParseType();
    default:
      return ParseSubrangeType();
  }
}

// A type that starts with a name: a reference, a short string, or a subrange such as Low(T)..Max - 1.
TNode& TParser::ParseNamedType() {
  // The look at "to" comes first, because AcceptWord() takes the word, and a type may be called
  // "reference".
  if (Peek(1).Kind == tkTo && AcceptWord("reference")) {
    Take();
    return ParseRoutineType();
  }

  // Looks past a dotted name without taking it: in "A.B.C" ahead goes from 1 to 3 to 5, the token
  // behind C.
  size_t ahead = 1;
  while (Peek(ahead).Kind == tkDot) ahead += 2;
  const TTokenKind next = Peek(ahead).Kind;
  // ">>" is left out although it has rank 2, as it may close two generics, as in
  // "TList<TList<Byte>>".
  const bool isOperator = next != tkShiftRight && (PrecedenceRank(next) == 2 || PrecedenceRank(next) == 3);
  if (isOperator || next == tkDotDot || next == tkOpenParen) return ParseSubrangeType();

  // Asked before ParseTypeName() takes the word.
  const bool isShortString = next == tkOpenBracket && AtWord("string");
  TNode& name = ParseTypeName();
  return isShortString ? ParseCall(name) : name;
}

TNode& TParser::ParseTypeName() {
  AcceptSpecialize();
  TNode* name = &NewNamed(nkIdentifier);
  for (;;) {
    if (At(tkLess)) name = &ParseSpecialization(*name);
    if (!At(tkDot)) return *name;
    name = &ParseMember(*name);
  }
}

// "^T", "set of T", "class of T", "file of T" or "file".
TNode& TParser::ParseTypeOf(TNodeKind kind) {
  TBuilder type(NewFromToken(kind));
  if (type->Token == tkFile && !At(tkOf)) return *type;
  if (kind != nkPointerType) Expect(tkOf);
  type.Add(rType, ParseType());
  return *type;
}

TNode& TParser::ParseArrayType() {
  TBuilder array(NewFromToken(nkArrayType));
  if (Accept(tkOpenBracket)) {
    do {
      array.Add(rIndex, ParseType());
    } while (Accept(tkComma));
    Expect(tkCloseBracket);
  }
  Expect(tkOf);
  // "array of const" has no rType child, and an array without bounds has no rIndex child.
  if (!Accept(tkConst)) array.Add(rType, ParseType());
  return *array;
}

TNode& TParser::ParseEnumType() {
  // The third token tells "(a, b)" from a bound such as "(1 + 2)..5", where it is "+".
  const TTokenKind third = Peek(2).Kind;
  if (third != tkComma && third != tkCloseParen && third != tkEqual && third != tkAssign) {
    return ParseSubrangeType();
  }
  TBuilder type(NewFromToken(nkEnumType));
  do {
    TBuilder value(type.Add(rItem, NewNamed(nkEnumValue)));
    value->Target = &*type;
    if (Accept(tkEqual) || Accept(tkAssign)) value.Add(rValue, ParseExpression());
  } while (Accept(tkComma));
  Expect(tkCloseParen);
  return *type;
}

// Without "..", this is a string with a code page or a constant argument of a generic.
TNode& TParser::ParseSubrangeType() {
  // Stops the bounds before "=" and ">", which belong to the text around the type: in "X: 1..5 =
  // 3" the "=" opens the initial value.
  constexpr int BelowComparisons = 3;
  if (Peek().IsKeyword() || At(tkSemicolon)) Fail("a type");
  TNode& low = ParseExpression(BelowComparisons);
  if (!Accept(tkDotDot)) return low;
  TBuilder range(FModule.NewNode(nkSubrangeType, low.Line));
  range.Add(rValue, low);
  range.Add(rValue, ParseExpression(BelowComparisons));
  return *range;
}

TNode& TParser::ParseStructType() {
  TBuilder type(NewFromToken(nkStructType));
  // "TFoo = class;" is a forward declaration. "TFoo = class(TBase);" is not, and returns further
  // down without a member list.
  if (At(tkSemicolon)) {
    type->Flags |= nfForward;
    return *type;
  }
  while (AtContextualWord("abstract sealed")) Take();
  if (AtContextualWord("helper")) {
    Take();
    type->Flags |= nfHelper;
  }
  if (Accept(tkOpenParen)) {
    do {
      type.Add(rAncestor, ParseTypeName());
    } while (Accept(tkComma));
    Expect(tkCloseParen);
  }
  if (At(tkSemicolon)) return *type;
  if (type->Has(nfHelper)) {
    Expect(tkFor);
    type.Add(rType, ParseTypeName());
  }

  // An interface's GUID reads as an attribute.
  TBuilder members(type.Add(rMembers, New(nkDeclarations)));
  ParseFields(members);
  Expect(tkEnd);
  if (AcceptWord("align")) ParseFactor();
  return *type;
}

void TParser::ParseFields(TBuilder& members) {
  ParseDeclarations(members, {plMembers, tkVar});
  if (Accept(tkCase)) ParseVariantPart(members);
}

// The fields of all variants become plain members.
void TParser::ParseVariantPart(TBuilder& members) {
  // Variants recurse through ParseFields(), so the depth is limited here too.
  const TNesting nesting = Nest();
  // "case Tag: Byte of" declares the field Tag, "case Byte of" none.
  if (Peek(1).Kind == tkColon) {
    ParseValueGroup(members, nkVariable, rItem);
  } else {
    ParseType();
  }
  Expect(tkOf);
  while (!At(tkEnd) && !At(tkCloseParen)) {
    // The labels are parsed to get past them; their list is attached to no parent.
    TBuilder labels(New(nkList));
    ParseRanges(labels, rItem);
    Expect(tkColon);
    Expect(tkOpenParen);
    ParseFields(members);
    Expect(tkCloseParen);
    if (!Accept(tkSemicolon)) return;
  }
}

}  // namespace kivsonar
