// Routines: their headings, directives and blocks.

#include <utility>

#include <kiv/core/stringmap.h>

#include "syntax/parser.h"

namespace kivsonar {
namespace {

// What ParseDirectives does on a word: it adds the flags to the routine, skips arguments up to the
// semicolon, and notes that no body follows.
struct TDirective {
  uint32_t Flags = 0;
  bool HasArguments = false;
  bool ReplacesBody = false;
  bool FitsType = false;  // It may also follow a procedural type.
};

// Returns null if the token is no directive. The table is built on the first call and shared by
// later ones.
const TDirective* FindDirective(const TKivSonarToken& token) {
  static const auto directives = [] {
    kiv::TTextMap<TDirective> table;
    const auto add = [&](std::string_view words, TDirective directive) {
      for (const std::string_view word : kiv::Split(words, ' ')) table.emplace(word, directive);
    };
    add("cdecl cppdecl stdcall safecall register pascal winapi mwpascal vectorcall far near",
        {.FitsType = true});
    add("ms_abi_default ms_abi_cdecl sysv_abi_default sysv_abi_cdecl softfloat", {.FitsType = true});
    add("varargs", {.Flags = nfVarArgs, .FitsType = true});
    // These change nothing in the tree, but must be known so that they are read as part of the
    // heading and not as the next declaration.
    add("overload reintroduce inline noinline assembler nostackframe abstract final interrupt iocheck local "
        "platform experimental unimplemented library unsafe delayed saveregisters rtlproc export",
        {});
    add("virtual dynamic override", {nfDispatched});
    add("static", {nfStatic});
    add("noreturn", {nfNoReturn});
    add("message", {.Flags = nfDispatched, .HasArguments = true});
    add("deprecated dispid enumerator public alias compilerproc section", {.HasArguments = true});
    add("forward", {.ReplacesBody = true});
    add("external weakexternal internproc syscall", {nfExternal, true, true});
    return table;
  }();
  // "library" has a token kind of its own, yet is also a directive.
  const bool isWord = token.Kind == tkIdentifier || token.Kind == tkLibrary;
  return isWord ? kiv::FindValue(directives, token.Text) : nullptr;
}

bool IsRoutineKeyword(TTokenKind kind) {
  return kind == tkProcedure || kind == tkFunction || kind == tkConstructor || kind == tkDestructor;
}

}  // namespace

bool TParser::AtRoutine() const {
  // Only looks ahead and takes nothing: for "generic class function" the keyword is found at 2.
  size_t ahead = AtWord("generic") ? 1 : 0;
  const bool isStatic = Peek(ahead).Kind == tkClass;
  if (isStatic) ++ahead;
  if (IsRoutineKeyword(Peek(ahead).Kind)) return true;
  if (!AtWord("operator", ahead)) return false;
  // Unless parameters follow the next token, the word is the name in "Operator: T" or "Operator = 1".
  return isStatic || Peek(ahead + 2).Kind == tkOpenParen;
}

TNode& TParser::ParseRoutine(TPlace place) {
  AcceptWord("generic");
  const bool isStatic = Accept(tkClass);
  // Relies on AtRoutine having said yes: after "generic" and "class", the only identifier that can
  // stand here is "operator". The node then has the token tkIdentifier, by which ParseSignature
  // knows an operator.
  const bool isOperator = At(tkIdentifier);
  TBuilder routine(NewFromToken(nkRoutine));
  if (isStatic) routine->Flags |= nfStatic;
  ParseRoutineName(routine, isOperator);

  // "procedure IThing.Act = Perform;" says which method implements an interface's, and declares nothing.
  if (place == plMembers && Accept(tkEqual)) ExpectName();

  ParseSignature(routine);
  const bool mayHaveBody = ParseDirectives(*routine, place);
  // In an interface or among members only the heading is read, whatever the directives say.
  if (mayHaveBody && place == plBlock) {
    ParseRoutineBlock(routine);
    Expect(tkSemicolon);
  }
  return *routine;
}

// Reads "TOuter<T>.TInner.Name<U>". A part is only known to belong to the owner once a dot follows it.
void TParser::ParseRoutineName(TBuilder& routine, bool isOperator) {
  TNode* owner = nullptr;
  std::string qualifier;
  for (;;) {
    TNode& part = New(nkIdentifier);
    // An operator's name may be a symbol such as "+", so any token is taken.
    part.Name = isOperator ? Take().Text : ExpectName();
    // Holds the parameters until the next token shows whose they are: the routine's own, or
    // arguments of the owner's type.
    TBuilder params(New(nkSpecialization));
    if (At(tkLess)) ParseTemplateParams(params, rTemplateParam);

    if (!Accept(tkDot)) {
      // The name is qualified but without parameters: "TOuter<T>.TInner.Name<U>" gives
      // "TOuter.TInner.Name".
      routine->Name = owner ? FModule.Keep(qualifier.append(part.Name)) : part.Name;
      if (owner) routine.Add(rOwner, *owner);
      for (TNode* param = params->FirstChild; param;) {
        // Add does not touch the NextSibling of the node it moves. Since the nodes move in their
        // old order, the chain stays correct.
        routine.Add(rTemplateParam, *std::exchange(param, param->NextSibling));
      }
      return;
    }

    qualifier.append(part.Name).append(".");
    if (owner) {
      TBuilder member = Extend(nkBinary, *owner);
      member->Token = tkDot;
      member.Add(rValue, part);
      owner = &*member;
    } else {
      owner = &part;
    }
    if (!params->FirstChild) continue;
    // Wraps the owner read so far. In the example TOuter gets T as its argument first, and the dot
    // with TInner goes around that; U stays with the routine.
    TBuilder generic = Extend(nkSpecialization, *owner);
    for (TNode* param = params->FirstChild; param;) {
      generic.Add(rArgument, *std::exchange(param, param->NextSibling));
    }
    owner = &*generic;
  }
}

void TParser::ParseSignature(TBuilder& routine) {
  if (Accept(tkOpenParen)) ParseParameters(routine, tkCloseParen);
  // Only an operator can name its result, as in "operator + (a, b: T) r: T". A routine without a
  // colon gets no result node.
  const bool namesResult = routine->Token == tkIdentifier && At(tkIdentifier) && Peek(1).Kind == tkColon;
  const std::string_view name = namesResult ? Take().Text : "Result";
  if (!Accept(tkColon)) return;
  TBuilder result(routine.Add(rResult, New(nkResult)));
  result->Name = name;
  result->Target = &result.Add(rType, ParseType());
}

void TParser::ParseParameters(TBuilder& owner, TTokenKind closer) {
  if (Accept(closer)) return;
  do {
    while (At(tkOpenBracket)) ParseAttributes();
    TTokenKind mode = At(tkVar) || At(tkConst) ? Take().Kind : tkNone;
    // "out" and "constref" are modifiers only before another name, so "(out: Integer)" declares a
    // parameter called out.
    const bool hasMode = mode == tkNone && Peek(1).Kind == tkIdentifier;
    if (hasMode && AcceptWord("constref")) mode = tkConst;
    const bool isOut = hasMode && mode == tkNone && AcceptWord("out");
    while (At(tkOpenBracket)) ParseAttributes();

    // In "var A, B: T" the mode applies to each parameter of the group.
    for (TNode& parameter : TChildren(&ParseValueGroup(owner, nkParameter, rParameter))) {
      parameter.Token = mode;
      if (isOut) parameter.Flags |= nfOut;
    }
  } while (Accept(tkSemicolon));
  Expect(closer);
}

bool TParser::AtDirective(TPlace place, size_t ahead) const {
  // Among members, "public" opens a visibility section instead.
  if (!FindDirective(Peek(ahead)) || (place == plMembers && AtWord("public", ahead))) return false;
  const TTokenKind next = Peek(ahead + 1).Kind;
  // Before a colon or a comma the word is the name of the next declaration, as in "Message, Code:
  // Integer". The exception is "alias: 'name'", which is not looked for among members.
  if (next == tkColon) return place != plMembers && AtWord("alias", ahead);
  return next != tkComma;
}

// Reads up to and including the last semicolon. Returns false if a directive says that no body follows.
bool TParser::ParseDirectives(TNode& routine, TPlace place) {
  // A directive may follow the heading without a semicolon, as in "procedure P cdecl;".
  if (!AtDirective(place, 0)) EndDeclaration(place);
  bool mayHaveBody = true;
  for (;;) {
    // Form "[public, alias: 'x'];". Only the first word is looked up, and the rest is skipped.
    // Among members a bracket is left for the caller.
    const bool bracketed = place != plMembers && At(tkOpenBracket) && FindDirective(Peek(1));
    if (!bracketed && !AtDirective(place, 0)) return mayHaveBody;
    if (bracketed) Take();
    // Can't be null, as one of the two tests above has just found this same token.
    const TDirective& directive = *FindDirective(Take());
    routine.Flags |= directive.Flags;
    mayHaveBody &= !directive.ReplacesBody;
    if (bracketed || directive.HasArguments) SkipTo(tkSemicolon);
    // Optional, so directives may also follow each other without one.
    Accept(tkSemicolon);
  }
}

void TParser::ParseRoutineBlock(TBuilder& routine) {
  // The body of an anonymous routine can stand in an initial value, yet its own parentheses are
  // plain expressions again.
  const bool outer = std::exchange(FInInitialValue, false);
  routine.Add(rLocals, ParseDeclarationList(plBlock));
  routine.Add(rBody, At(tkAsm) ? ParseAsm() : ParseBlock(nkBody));
  // Last is the body that was just added. Only its direct statements count: a raise inside an "if"
  // does not mark the routine.
  for (const TNode& statement : routine.Last()->Children()) {
    if (statement.Kind == nkRaise) routine->Flags |= nfNoReturn;
  }
  FInInitialValue = outer;
}

TNode& TParser::ParseAnonymousRoutine() {
  TBuilder routine(NewFromToken(nkAnonymousRoutine));
  ParseSignature(routine);
  while (FindDirective(Peek())) Take();
  // No semicolon is expected after the block, because the expression around it may go on.
  ParseRoutineBlock(routine);
  return *routine;
}

TNode& TParser::ParseRoutineType() {
  if (!At(tkProcedure) && !At(tkFunction)) Fail("\"procedure\" or \"function\"");
  TBuilder type(NewFromToken(nkRoutineType));
  ParseSignature(type);
  for (;;) {
    if (Accept(tkOf)) Expect(tkObject);
    if (Accept(tkIs)) ExpectName();

    // A calling convention may stand after a semicolon, where the next declaration could start with that
    // word.
    const size_t ahead = At(tkSemicolon) ? 1 : 0;
    const TDirective* directive = FindDirective(Peek(ahead));
    const TTokenKind next = Peek(ahead + 1).Kind;
    // In "P: procedure; register: Integer" the word is the next name, so the type ends before the
    // semicolon. "cdecl = nil" is different: there the convention belongs to the type and nil is
    // the variable's initial value.
    const bool startsDeclaration =
        next == tkColon || next == tkComma || (next == tkEqual && Peek(ahead + 2).Kind != tkNil);
    if (!directive || !directive->FitsType || (ahead == 1 && startsDeclaration)) return *type;
    type->Flags |= directive->Flags;
    Accept(tkSemicolon);
    Take();
  }
}

}  // namespace kivsonar
