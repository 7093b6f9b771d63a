// Declarations. One loop reads those of modules, routines and structured types alike.

#include <utility>

#include "syntax/parser.h"
#include "words.h"

namespace kivsonar {
namespace {

// SkipHints accepts library as well, which is missing here because it has a token kind of its own.
constexpr std::string_view Hints = "deprecated platform experimental unimplemented";

// The children added since previous was the last one. A null previous means that the list was
// empty, so all of its children are new.
TChildren After(const TBuilder& list, const TNode* previous) {
  return TChildren(previous ? previous->NextSibling : list->FirstChild);
}

}  // namespace

TNode& TParser::ParseDeclarationList(TPlace place) {
  TBuilder list(New(nkDeclarations));
  ParseDeclarations(list, {place});
  return *list;
}

// The section is a copy: headings change it for the declarations that follow in this loop, but the
// caller's stays as it was.
void TParser::ParseDeclarations(TBuilder& list, TSection section) {
  const TNesting nesting = Nest();
  for (;;) {
    // Headings add no node, so they go straight back to the top. Visibility words must be tried
    // before declarations, which would take a word such as "private" for the name of a field.
    if (AcceptSectionStart(section) || AcceptVisibility(section)) continue;
    // Remembered because one declaration may add several nodes, as "A, B: Integer" does, or none,
    // as a label does; the visibility is set on just the new ones.
    const TNode* previous = list.Last();
    if (!ParseDeclaration(list, section)) return;
    for (TNode& declared : After(list, previous)) declared.Visibility = section.Visibility;
  }
}

bool TParser::AcceptSectionStart(TSection& section) {
  // Looks ahead because "class" may also begin a class method or class property, which
  // ParseDeclaration has to see whole.
  const bool isStatic = At(tkClass) && (Peek(1).Kind == tkVar || Peek(1).Kind == tkThreadVar);
  if (isStatic) Take();
  if (!At(tkConst) && !At(tkResourceString) && !At(tkType) && !At(tkVar) && !At(tkThreadVar)) return false;
  // FKind must be read before Take moves on to the next token. Static is set on each heading too,
  // so a plain "var" ends an earlier "class var".
  section.Keyword = At(tkResourceString) ? tkConst : FKind;
  section.Static = isStatic;
  Take();
  return true;
}

bool TParser::AcceptVisibility(TSection& section) {
  if (section.Place != plMembers) return false;
  // "strict" is skipped only in front of the two words it can qualify, so a field of that name
  // still parses. Strict private is recorded as plain viPrivate.
  if (AtWord("strict") && AtWord("private protected", 1)) Take();
  constexpr std::pair<std::string_view, TVisibility> Sections[] = {{"private", viPrivate},
                                                                   {"protected", viProtected},
                                                                   {"public automated", viPublic},
                                                                   {"published", viPublished}};
  for (const auto& [words, visibility] : Sections) {
    if (!AtContextualWord(words)) continue;
    Take();
    // Ends any const, type or class var section: names after a visibility word are ordinary fields
    // again.
    section = {plMembers, tkVar, visibility};
    return true;
  }
  return false;
}

bool TParser::ParseDeclaration(TBuilder& list, TSection& section) {
  if (At(tkOpenBracket)) {
    // The attributes become an item of their own ahead of the member, an order that
    // TRuleAttributeOnNonRttiMember depends on.
    list.Add(rItem, ParseAttributes());
  } else if (const bool isRoutine = AtRoutine();
             isRoutine || At(tkProperty) || (At(tkClass) && Peek(1).Kind == tkProperty)) {
    list.Add(rItem, isRoutine ? ParseRoutine(section.Place) : ParseProperty());
    // A routine or property closes the open section but keeps the visibility. Inside a type, bare
    // names are fields afterwards; elsewhere tkNone makes the next bare name end the list.
    section = {section.Place, section.Place == plMembers ? tkVar : tkNone, section.Visibility};
  } else if (At(tkExports)) {
    list.Add(rItem, ParseExports());
  } else if (Accept(tkLabel)) {
    SkipTo(tkSemicolon);
    Expect(tkSemicolon);
  } else if (!At(tkIdentifier) || section.Keyword == tkNone) {
    // Not an error: the token is left in place for the caller, which knows what may follow the
    // declarations.
    return false;
  } else if (section.Keyword == tkConst) {
    list.Add(rItem, ParseConstant());
    EndDeclaration(section.Place);
  } else if (section.Keyword == tkType) {
    list.Add(rItem, ParseTypeDeclaration(section.Place));
  } else {
    ParseVariables(list, section);
  }
  return true;
}

// The last member of a type needs no semicolon.
void TParser::EndDeclaration(TPlace place) {
  SkipHints();
  if (place != plMembers || (!At(tkEnd) && !At(tkCloseParen))) Expect(tkSemicolon);
}

// A hint may carry a text, as in "deprecated 'Use B'", and several hints may follow one another.
void TParser::SkipHints() {
  while (AcceptWord(Hints) || Accept(tkLibrary)) Accept(tkString);
}

TNode& TParser::ParseAttributes() {
  TBuilder attributes(NewFromToken(nkAttributes));
  do {
    attributes.Add(rItem, ParseExpression());
    if (Accept(tkColon)) attributes.Add(rItem, ParseExpression());  // [Result: Unsafe]
  } while (Accept(tkComma));
  Expect(tkCloseBracket);
  return *attributes;
}

TNode& TParser::ParseExports() {
  TBuilder exports(NewFromToken(nkExports));
  do {
    exports.Add(rItem, ParseTypeName());
    // The parameter list is skipped first because the commas and semicolons inside it would end
    // the entry too early.
    if (At(tkOpenParen)) SkipTo(tkCloseParen);
    while (!At(tkComma) && !At(tkSemicolon) && !At(tkNone)) Take();
  } while (Accept(tkComma));
  Expect(tkSemicolon);
  return *exports;
}

TNode& TParser::ParseConstant() {
  TBuilder constant(NewNamed(nkConstant));
  if (Accept(tkColon)) constant->Target = &constant.Add(rType, ParseType());
  Expect(tkEqual);
  constant.Add(rValue, ParseInitialValue());
  return *constant;
}

TNode& TParser::ParseInitialValue() {
  // Restoring the previous value instead of false keeps the flag right when one initial value is
  // parsed within another.
  const bool outer = std::exchange(FInInitialValue, true);
  TNode& value = ParseExpression();
  FInInitialValue = outer;
  return value;
}

TNode& TParser::ParseTypeDeclaration(TPlace place) {
  // The lookahead leaves "Generic = class" alone, where the word is the name of the type itself.
  if (AtWord("generic") && Peek(1).Kind == tkIdentifier) Take();
  TBuilder declaration(NewNamed(nkTypeDecl));
  if (At(tkLess)) ParseTemplateParams(declaration, rTemplateParam);
  Expect(tkEqual);
  TNode& type = declaration.Add(rType, ParseType());
  // A structured type has no name in its own syntax, so it takes that of its declaration.
  if (type.Kind == nkStructType) type.Name = declaration->Name;
  EndDeclaration(place);
  return *declaration;
}

// In "<A, B: class>" the constraint is B's alone.
void TParser::ParseTemplateParams(TBuilder& owner, TRole role) {
  Expect(tkLess);
  do {
    Accept(tkConst);
    TBuilder param(owner.Add(role, NewNamed(nkTemplateParam)));
    // In a do loop, continue jumps to the condition, which consumes the separator before the next
    // parameter. Once a constraint has begun, commas separate further constraints, so in "<T:
    // class, constructor; U>" it takes the semicolon to reach U.
    if (!Accept(tkColon)) continue;
    do {
      const bool isKeyword = At(tkClass) || At(tkRecord) || At(tkConstructor) || At(tkInterface);
      param.Add(rType, isKeyword ? NewFromToken(nkLiteral) : ParseTypeName());
    } while (Accept(tkComma));
  } while (Accept(tkComma) || Accept(tkSemicolon));
  ExpectCloseAngle();
}

// Reads "a, b: T = v", where the type and the value may be absent, and returns the first of the names.
TNode& TParser::ParseValueGroup(TBuilder& list, TNodeKind kind, TRole role) {
  TNode& first = list.Add(role, NewNamed(kind));
  while (Accept(tkComma)) list.Add(role, NewNamed(kind));

  // Type and value become children of the last name alone, so each has one parent, and the other
  // names reach the type through Target. In "A, B: Integer = 1" both nodes hang under B, while
  // both names point to the type.
  TBuilder last(*list.Last());
  if (Accept(tkColon)) {
    TNode& type = last.Add(rType, ParseType());
    // Runs from the first name to the end of the list, which is this group because its names were
    // added last.
    for (TNode& value : TChildren(&first)) value.Target = &type;
    SkipHints();
  }
  if (AcceptWord("absolute")) {
    last.Add(rValue, ParseExpression());
    for (TNode& value : TChildren(&first)) value.Flags |= nfAbsolute;
  } else if (Accept(tkEqual) || (list->Kind == nkVarStatement && Accept(tkAssign))) {
    // ":=" is accepted for var statements only; a declaration takes "=".
    last.Add(rValue, ParseInitialValue());
  }
  return first;
}

void TParser::ParseVariables(TBuilder& list, const TSection& section) {
  TNode& first = ParseValueGroup(list, nkVariable, rItem);
  // ParseValueGroup allows the type to be absent, but a variable declared here must have one.
  if (!first.Target) Fail("\":\"");
  uint16_t flags = ParseVariableModifiers(section.Place);
  if (section.Keyword == tkThreadVar) flags |= nfThreadVar;
  if (section.Static) flags |= nfStatic;
  // Added with |= so that an nfAbsolute set by ParseValueGroup survives.
  for (TNode& variable : TChildren(&first)) variable.Flags |= flags;
}

// Reads up to and including the last semicolon.
uint16_t TParser::ParseVariableModifiers(TPlace place) {
  const bool isField = place == plMembers;
  const std::string_view modifiers = isField ? "static" : "cvar external weakexternal public export";
  // A modifier may follow the type directly, as in "X: Integer external;", or come after the
  // semicolon. In the second case the semicolon has to be read first for the modifier to come into
  // view.
  if (!AtWord(modifiers)) EndDeclaration(place);
  if (!AtContextualWord(modifiers)) return 0;
  do {
    // Also passes over operands of the modifier, such as a library name.
    SkipTo(tkSemicolon);
    EndDeclaration(place);
  } while (AtContextualWord(modifiers));
  return isField ? nfStatic : nfExternal;
}

TNode& TParser::ParseProperty() {
  const bool isStatic = Accept(tkClass);
  Expect(tkProperty);
  TBuilder property(NewNamed(nkProperty));
  if (isStatic) property->Flags |= nfStatic;
  if (Accept(tkOpenBracket)) ParseParameters(property, tkCloseBracket);
  if (Accept(tkColon)) property->Target = &property.Add(rType, ParseType());

  for (;;) {
    if (AcceptWord("nodefault readonly writeonly")) continue;
    if (!AcceptWord("read write index stored default implements dispid") && !Accept(tkComma)) break;
    // A specifier may stand without an operand right before the semicolon. A comma continues the
    // previous specifier, as in "implements IA, IB".
    if (!At(tkSemicolon)) property.Add(rValue, ParseExpression());
  }
  EndDeclaration(plMembers);
  while (AtContextualWord("default enumerator") || AtContextualWord(Hints)) {
    // "default" after the semicolon marks the default property, unlike the one read in the loop
    // above, which gives a default value and sets no flag.
    if (AtContextualWord("default")) property->Flags |= nfDefault;
    SkipTo(tkSemicolon);
    EndDeclaration(plMembers);
  }
  return *property;
}

}  // namespace kivsonar
