// Statements. An empty one has no node.

#include <utility>

#include <kiv/core/scopeexit.h>

#include "syntax/parser.h"

namespace kivsonar {

TNode& TParser::ParseStatementList(TNode& container) {
  TBuilder list(container);
  ParseStatements(list);
  return container;
}

void TParser::ParseStatements(TBuilder& list) {
  // ParseStatement() gives null for an empty statement, so "a;;b" adds two nodes. The list ends at
  // the first token that is no semicolon; whether it may stand there is for the caller to check.
  do {
    while (AtLabelMark()) {
      list.Add(rItem, New(nkLabelMark)).Name = Peek().Text;
      Take();
      Take();
    }
    if (TNode* statement = ParseStatement()) list.Add(rItem, *statement);
  } while (Accept(tkSemicolon));
}

// Where only one statement may stand, a block holds it together with its labels.
void TParser::ParseSubstatement(TBuilder& parent, TRole role) {
  // "a: b: x := 1" becomes a block with the mark a and an inner block with the mark b and the
  // assignment. Each label is a recursion, so it takes a nesting level.
  if (AtLabelMark()) {
    const TNesting nesting = Nest();
    TBuilder block(parent.Add(role, New(nkBlock)));
    block.Add(rItem, New(nkLabelMark)).Name = Peek().Text;
    Take();
    Take();
    ParseSubstatement(block, rItem);
  } else if (TNode* statement = ParseStatement()) {
    parent.Add(role, *statement);
  }
}

// "x := 1" does not match, since ":=" is one token.
bool TParser::AtLabelMark() const { return (At(tkIdentifier) || At(tkNumber)) && Peek(1).Kind == tkColon; }

TNode* TParser::ParseStatement() {
  const TNesting nesting = Nest();
  // clang-format off
  switch (FKind) {
    case tkBegin:  return &ParseBlock(nkBlock);
    case tkAsm:    return &ParseAsm();
    case tkIf:     return &ParseIf();
    case tkCase:   return &ParseCase();
    case tkWhile:  return &ParseWhileOrWith(nkWhile);
    case tkWith:   return &ParseWhileOrWith(nkWith);
    case tkRepeat: return &ParseRepeat();
    case tkFor:    return &ParseFor();
    case tkTry:    return &ParseTry();
    case tkRaise:  return &ParseRaise();
    case tkVar: case tkConst:
      return &ParseVarStatement();
    case tkIdentifier: case tkInherited: case tkOpenParen: case tkAt: case tkString:
      return &ParseSimpleStatement();
    case tkGoto: {
      TNode& jump = NewFromToken(nkGoto);
      jump.Name = At(tkNumber) ? Take().Text : ExpectName();
      return &jump;
    }
    // Nothing is taken here: "end", "until" or ";" stays for the caller.
    default:
      return nullptr;
  }
  // clang-format on
}

TNode& TParser::ParseBlock(TNodeKind kind) {
  TNode& block = New(kind);
  Expect(tkBegin);
  ParseStatementList(block);
  Expect(tkEnd);
  return block;
}

TNode& TParser::ParseAsm() {
  TNode& block = NewFromToken(nkAsm);
  // The "end" must follow "asm" at once, so the parser expects no tokens for the assembler text
  // between them.
  Expect(tkEnd);
  if (At(tkOpenBracket)) ParsePrimary();  // The registers that it changes.
  return block;
}

TNode& TParser::ParseSimpleStatement() {
  // What the statement is shows only behind its first expression, so it starts as a call and turns
  // into an assignment at the operator. The left side is then rOperand, while a call stands in
  // rValue.
  TBuilder statement(New(nkCallStatement));
  TNode& left = ParseExpression();
  // Relies on "+=", "-=", "*=" and "/=" being neighbours in TTokenKind.
  if (At(tkAssign) || (FKind >= tkPlusAssign && FKind <= tkSlashAssign)) {
    statement->Kind = nkAssignment;
    statement->Token = Take().Kind;
    statement.Add(rOperand, left);
    statement.Add(rValue, ParseExpression());
  } else {
    statement.Add(rValue, left);
  }
  return *statement;
}

TNode& TParser::ParseVarStatement() {
  TBuilder statement(NewFromToken(nkVarStatement));
  if (statement->Token == tkConst) {
    statement.Add(rItem, ParseConstant());
  } else {
    ParseValueGroup(statement, nkVariable, rItem);
  }
  return *statement;
}

TNode& TParser::ParseIf() {
  TBuilder statement(NewFromToken(nkIf));
  statement.Add(rValue, ParseExpression());
  Expect(tkThen);
  ParseSubstatement(statement, rThen);
  if (!Accept(tkElse)) return *statement;
  if (At(tkIf)) {
    // A chain of "else if" is a list of branches rather than a nesting, but each link still costs the stack
    // what a level does, here and in every later walk of the tree: two links count as one level.
    const int links = FElseIfLinks++;
    // Nest() in ParseStatement() adds 1 again. From depth 5, the first link sets 4 and parses at
    // 5, the second leaves 5 and parses at 6.
    const int depth = std::exchange(FDepth, FDepth - 1 + links % 2);
    // Runs on exceptions too, and before the TNesting of the enclosing ParseStatement() takes off
    // its level, which must find the depth that it left.
    const kiv::TScopeExit restore([&] {
      FDepth = depth;
      --FElseIfLinks;
    });
    ParseSubstatement(statement, rElse);
  } else {
    ParseSubstatement(statement, rElse);
  }
  return *statement;
}

TNode& TParser::ParseCase() {
  TBuilder statement(NewFromToken(nkCase));
  statement.Add(rValue, ParseExpression());
  Expect(tkOf);
  const auto atElse = [&] { return At(tkElse) || AtContextualWord("otherwise"); };
  while (!At(tkEnd) && !atElse()) {
    TBuilder branch(statement.Add(rItem, New(nkCaseBranch)));
    ParseRanges(branch, rValue);
    Expect(tkColon);
    // A branch may be empty right before the else part. Without the test, "otherwise", being no
    // keyword, would be parsed as a statement.
    if (!atElse()) ParseSubstatement(branch, rBody);
    // A branch without a semicolon is the last one.
    if (!At(tkSemicolon)) break;
    while (Accept(tkSemicolon)) continue;
  }
  if (atElse()) statement.Add(rElse, ParseStatementList(NewFromToken(nkElsePart)));
  Expect(tkEnd);
  return *statement;
}

TNode& TParser::ParseWhileOrWith(TNodeKind kind) {
  TBuilder statement(NewFromToken(kind));
  do {
    statement.Add(rValue, ParseExpression());
  } while (kind == nkWith && Accept(tkComma));
  Expect(tkDo);
  ParseSubstatement(statement, rBody);
  return *statement;
}

TNode& TParser::ParseRepeat() {
  TBuilder statement(NewFromToken(nkRepeat));
  ParseStatements(statement);
  Expect(tkUntil);
  statement.Add(rValue, ParseExpression());
  return *statement;
}

TNode& TParser::ParseFor() {
  TBuilder statement(NewFromToken(nkFor));
  if (Accept(tkVar)) {
    ParseValueGroup(statement, nkVariable, rOperand);
  } else {
    statement.Add(rOperand, ParseFactor());
  }
  if (!At(tkIn)) {
    Expect(tkAssign);
    statement.Add(rValue, ParseExpression());
    if (!At(tkTo) && !At(tkDownTo)) Fail("\"to\" or \"downto\"");
  }
  // Token ends as tkIn, tkTo or tkDownTo and so tells the loops apart. A counting loop has two
  // rValue children, start before end; one with "in" has a single one.
  statement->Token = Take().Kind;
  statement.Add(rValue, ParseExpression());
  Expect(tkDo);
  ParseSubstatement(statement, rBody);
  return *statement;
}

TNode& TParser::ParseTry() {
  TBuilder statement(NewFromToken(nkTry));
  ParseStatements(statement);
  if (At(tkFinally)) {
    statement.Add(rHandler, ParseStatementList(NewFromToken(nkFinallyPart)));
  } else {
    if (!At(tkExcept)) Fail("\"except\" or \"finally\"");
    statement.Add(rHandler, ParseExceptPart());
    if (At(tkElse)) statement.Add(rElse, ParseStatementList(NewFromToken(nkElsePart)));
  }
  Expect(tkEnd);
  return *statement;
}

TNode& TParser::ParseExceptPart() {
  TBuilder part(NewFromToken(nkExceptPart));
  // "on" is no keyword, so a name must follow it: "on E: EAbort do" and "on EAbort do" are
  // handlers, while "on(1)" is a call.
  const auto atHandler = [&] { return AtWord("on") && Peek(1).Kind == tkIdentifier; };
  if (!atHandler()) ParseStatements(part);
  while (atHandler()) {
    TBuilder handler(part.Add(rItem, NewFromToken(nkOnHandler)));
    // "on" is taken by now, so a colon behind the next name means "E: EAbort", which declares a
    // variable.
    if (Peek(1).Kind == tkColon) {
      ParseValueGroup(handler, nkVariable, rOperand);
    } else {
      handler.Add(rOperand, ParseTypeName());
    }
    Expect(tkDo);
    ParseSubstatement(handler, rBody);
    while (Accept(tkSemicolon)) continue;
  }
  return *part;
}

TNode& TParser::ParseRaise() {
  TBuilder statement(NewFromToken(nkRaise));
  // A bare "raise" has no children.
  if (!At(tkIdentifier) && !At(tkOpenParen) && !At(tkInherited)) return *statement;
  // "raise E at P" gives two rValue children, the exception first.
  do {
    statement.Add(rValue, ParseExpression());
  } while (AcceptWord("at") || Accept(tkComma));
  return *statement;
}

}  // namespace kivsonar
