// The parser's cursor, and the outline of a module.

#include "syntax/parser.h"

#include "words.h"

namespace kivsonar {

// Such words are ordinary identifiers to the scanner, so callers must decide from the context
// whether one is meant as a keyword.
bool TParser::AtWord(std::string_view words, size_t ahead) const {
  return Peek(ahead).Kind == tkIdentifier && IsOneOf(Peek(ahead).Text, words);
}

// One of the words, where it is not the name that a declaration starts with.
bool TParser::AtContextualWord(std::string_view words) const {
  // With "static" among the words, "static: Integer" and "static, Other: Integer" still declare a
  // name.
  const TTokenKind next = Peek(1).Kind;
  return next != tkColon && next != tkComma && next != tkEqual && next != tkAssign && AtWord(words);
}

const TKivSonarToken& TParser::Take() {
  const TKivSonarToken& token = Peek();
  // The cursor stays on the last token, so taking at the end returns that token again. A loop that
  // takes tokens must therefore test for tkNone itself.
  if (FIndex + 1 < FTokens.Size()) ++FIndex;
  // Also discards the remainder of a split token that ExpectCloseAngle may have left in FKind.
  FKind = Peek().Kind;
  return token;
}

bool TParser::Accept(TTokenKind kind) {
  if (!At(kind)) return false;
  Take();
  return true;
}

bool TParser::AcceptWord(std::string_view words) { return AtWord(words) && Accept(tkIdentifier); }

void TParser::Expect(TTokenKind kind) {
  if (!Accept(kind)) Fail(kiv::Concat("\"", Spelling(kind), "\""));
}

// Splits a token by changing FKind alone; the cursor stays. In "TA<TB<C>>" the inner call turns
// ">>" into ">", and the outer one then takes the whole token. After "TList<T>=" an "=" is left
// for the caller, while Peek still returns the ">=".
void TParser::ExpectCloseAngle() {
  if (At(tkShiftRight)) {
    FKind = tkGreater;
  } else if (At(tkGreaterEqual)) {
    FKind = tkEqual;
  } else {
    Expect(tkGreater);
  }
}

std::string_view TParser::ExpectName() {
  if (!At(tkIdentifier)) Fail("a name");
  return Take().Text;
}

std::string_view TParser::ExpectDottedName() {
  std::string name(ExpectName());
  while (Accept(tkDot)) name.append(".").append(ExpectName());
  // The joined text is a local string, so the module has to keep it for the view that is returned.
  // Blanks or comments around the dots are gone: "A . B" becomes "A.B".
  return FModule.Keep(std::move(name));
}

// Does not take the token it finds, and may also stop at an "end" or at the end of the text, so a
// caller can't count on having reached `kind`.
void TParser::SkipTo(TTokenKind kind) {
  while (!At(kind) && !At(tkEnd) && !At(tkNone)) Take();
}

void TParser::Fail(std::string_view expected) const {
  const TKivSonarToken& token = Peek();
  std::string found = kiv::Concat("\"", token.Text, "\"");
  if (token.IsString()) found = "a string";
  // Comes last so that it wins over the token's own text.
  if (token.Kind == tkNone) found = "the end of the text";
  throw ESourceError(dkParse, kiv::Format("Expected %s but found %s", expected, found), token.Line,
                     token.Column);
}

// Call it before taking the tokens of a construct, or the node gets the line of a later token.
TNode& TParser::New(TNodeKind kind) { return FModule.NewNode(kind, Peek().Line); }

// A node for the current token, which it takes.
TNode& TParser::NewFromToken(TNodeKind kind) {
  TNode& node = New(kind);
  node.Token = FKind;
  Take();
  return node;
}

TNode& TParser::NewNamed(TNodeKind kind) {
  TNode& node = New(kind);
  node.Name = ExpectName();
  return node;
}

TNode& TParser::ParseModule() {
  // Both leave the closing "end" in place, which is why it is expected here for either kind of
  // module.
  TNode& module = At(tkUnit) ? ParseUnit() : ParseProgram();
  Expect(tkEnd);
  Expect(tkDot);
  return module;
}

TNode& TParser::ParseUnit() {
  TBuilder unit(NewFromToken(nkUnit));
  unit->Name = ExpectDottedName();
  EndDeclaration(plInterface);
  Expect(tkInterface);
  unit.Add(rInterface, ParseModulePart(plInterface));
  Expect(tkImplementation);
  unit.Add(rImplementation, ParseModulePart(plBlock));
  // "begin" may stand for "initialization", and a "finalization" needs neither before it.
  if (At(tkInitialization) || At(tkBegin))
    unit.Add(rInitialization, ParseStatementList(NewFromToken(nkBody)));
  if (At(tkFinalization)) unit.Add(rFinalization, ParseStatementList(NewFromToken(nkBody)));
  return *unit;
}

TNode& TParser::ParseProgram() {
  // The heading is optional, so the node is made without taking a token.
  TBuilder program(New(nkProgram));
  const bool isLibrary = At(tkLibrary);
  if (Accept(tkProgram) || Accept(tkLibrary)) {
    program->Name = ExpectDottedName();
    // Parameters such as "(Input, Output)" are skipped and leave nothing in the tree.
    if (At(tkOpenParen)) SkipTo(tkSemicolon);
    EndDeclaration(plBlock);
  }
  program.Add(rLocals, ParseModulePart(plBlock));
  // A library may end without a "begin", and then has no rBody child.
  if (isLibrary && At(tkEnd)) return *program;
  if (!At(tkBegin)) Fail("\"begin\"");
  program.Add(rBody, ParseStatementList(NewFromToken(nkBody)));
  return *program;
}

TNode& TParser::ParseModulePart(TPlace place) {
  TBuilder part(New(nkDeclarations));
  if (Accept(tkUses)) {
    do {
      TBuilder used(part.Add(rItem, New(nkUsedUnit)));
      used->Name = ExpectDottedName();
      // In a do loop "continue" goes to the condition, so the comma is still looked for.
      if (!Accept(tkIn)) continue;
      if (!At(tkString)) Fail("a file name");
      used.Add(rValue, ParsePrimary());
    } while (Accept(tkComma));
    Expect(tkSemicolon);
  }
  ParseDeclarations(part, {place});
  return *part;
}

}  // namespace kivsonar
