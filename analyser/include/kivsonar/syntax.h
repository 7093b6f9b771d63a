// The syntax tree of a Pascal module. All nodes are of one type and live in their module's arena.
//
// A chain such as a + b + c ... or a.b.c ... is as deep as it is long, so walk expressions with Walk, never
// by recursion. Everything else nests no deeper than MaxNesting.

#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include <kivsonar/token.h>

namespace kivsonar {

// The comments list the roles of a node's children; "*" marks a role that repeats.
enum TNodeKind : uint8_t {
  nkUnit,          // rInterface rImplementation rInitialization rFinalization
  nkProgram,       // rLocals rBody. A library is a program.
  nkDeclarations,  // rItem*
  nkBody,          // rItem*. Holds the statements of a routine or module, and is not one itself.

  nkUsedUnit,       // rValue, the path after "in"
  nkAttributes,     // rItem*. Stands before what it decorates.
  nkExports,        // rItem*
  nkTypeDecl,       // rTemplateParam* rType
  nkTemplateParam,  // rType*, its constraints, of which "class" and the like are literals
  nkConstant,       // rType rValue
  nkVariable,       // rType rValue. Also a field. Of "a, b: T" the last has the children.
  nkParameter,      // rType rValue, likewise. Token is tkVar or tkConst, if written.
  nkResult,         // rType. The variable that holds a function's result.
  nkProperty,       // rParameter* rType rValue*
  nkEnumValue,      // rValue
  nkRoutine,        // rOwner rTemplateParam* rParameter* rResult rLocals rBody. Token is its first keyword.
  nkOpaque,         // A built-in name or type of which nothing more is known.

  // Types. One that is only named is an identifier, a "." or a specialisation.
  nkScalarType,     // A built-in number, character, Boolean or pointer.
  nkEnumType,       // rItem*
  nkSubrangeType,   // rValue*
  nkPointerType,    // rType
  nkArrayType,      // rIndex* rType
  nkContainerType,  // rType. Token is tkSet or tkFile.
  nkClassOfType,    // rType
  nkRoutineType,    // rParameter* rResult
  nkStructType,     // rAncestor* rType (what a helper is for) rMembers. Token is tkClass, tkRecord and so on.

  nkIdentifier,
  nkLiteral,           // Token is its kind.
  nkUnary,             // rOperand. Token is the operator; tkCaret follows its operand.
  nkBinary,            // rOperand rValue. Token is the operator, tkDot and tkDotDot included.
  nkCall,              // rOperand rArgument* rFormat*. Token is tkOpenParen, or tkOpenBracket for an index.
  nkSpecialization,    // rOperand rArgument*. Named after its generic.
  nkList,              // rItem*. A set, or the value of an array or record constant.
  nkInherited,         // rValue, the name after it
  nkAnonymousRoutine,  // As nkRoutine.

  nkBlock,          // rItem*
  nkAssignment,     // rOperand rValue. Token is ":=", "+=" and so on.
  nkCallStatement,  // rValue. Also break, continue, exit and halt.
  nkVarStatement,   // rItem*, variables or a constant
  nkIf,             // rValue rThen rElse
  nkCase,           // rValue rItem* rElse
  nkCaseBranch,     // rValue* rBody
  nkElsePart,       // rItem*
  nkWhile,          // rValue rBody
  nkRepeat,         // rItem* rValue
  nkFor,            // rOperand (a name or a variable) rValue* rBody. Token is tkTo, tkDownTo or tkIn.
  nkWith,           // rValue* rBody
  nkTry,            // rItem* rHandler rElse
  nkFinallyPart,    // rItem*
  nkExceptPart,     // rItem*, statements or handlers
  nkOnHandler,      // rOperand (a variable or a type) rBody
  nkRaise,          // rValue*
  nkGoto,
  nkLabelMark,
  nkAsm,  // Also stands for the body of an assembler routine.
};

// What a node is to its parent.
// clang-format off
enum TRole : uint8_t {
  rItem, rInterface, rImplementation, rInitialization, rFinalization, rLocals, rBody, rOwner, rTemplateParam,
  rParameter, rResult, rType, rIndex, rAncestor, rMembers, rOperand, rValue, rArgument, rFormat, rThen, rElse,
  rHandler
};
// clang-format on

// viDefault is the implicit first section of a type, and whatever is not a member.
enum TVisibility : uint8_t { viDefault, viPrivate, viProtected, viPublic, viPublished };

// What an identifier does to the variable that it names.
enum TAccess : uint8_t {
  acRead,
  acWrite,      // It is assigned, or is an out argument.
  acUpdate,     // It is read and then written: Inc, Dec, "+=".
  acWritePart,  // A field or an element of it is assigned.
  acUnknown,    // It may be read and may be written: a var argument, or any argument of an unknown routine.
  acAddress,
  acNone,  // Only its type matters, as to SizeOf.
};

enum TNodeFlag : uint32_t {
  // Set by the parser.
  nfThreadVar = 1 << 0,
  nfExternal = 1 << 1,  // Known to the linker: cvar, external, public or export.
  nfAbsolute = 1 << 2,
  nfStatic = 1 << 3,  // A member of the class, not of an instance.
  nfOut = 1 << 4,
  nfForward = 1 << 5,  // "class;"
  nfHelper = 1 << 6,
  nfDispatched = 1 << 7,  // Virtual, overriding, or a message handler.
  nfVarArgs = 1 << 8,
  nfNoReturn = 1 << 9,  // It is declared so, or its body runs into a raise.
  nfDefault = 1 << 10,  // The default property of its type, which an index on a value of that type means.

  // Set by the resolver.
  nfEscapes = 1 << 11,          // A variable that can be reached other than by name from its own routine.
  nfUncertain = 1 << 12,        // A name that may instead be a member of an unknown type in a with statement.
  nfInstance = 1 << 13,         // Self, or a name that stands for a member of it.
  nfInPlace = 1 << 14,          // A field, element or cast that lies in the storage of its operand.
  nfReliedOn = 1 << 15,         // A template parameter whose constraint the code may need.
  nfNamedByRoutines = 1 << 16,  // A variable of a module that routines name, so that a call may change it.
};

struct TNode;

// The children of a node: all, or those of one role.
class TChildren {
 public:
  explicit TChildren(TNode* first) : FNode(first) {}
  TChildren(TNode* first, TRole role);

  TChildren begin() const { return *this; }
  std::nullptr_t end() const { return nullptr; }
  bool operator==(std::nullptr_t) const { return !FNode; }
  TNode& operator*() const { return *FNode; }
  TChildren& operator++();

  TNode* First() const { return FNode; }
  size_t Count() const;

 private:
  void SkipOtherRoles();

  TNode* FNode;
  int FRole = -1;
};

struct TNode {
  TNodeKind Kind = nkOpaque;
  TRole Role = rItem;
  TTokenKind Token = tkNone;
  TVisibility Visibility = viDefault;
  TAccess Access = acRead;
  uint32_t Flags = 0;
  int32_t Line = 0;       // In the module's own file: included text has the line of its directive.
  std::string_view Name;  // As written. The name of a method's body includes its class.
  TNode* Parent = nullptr;
  TNode* FirstChild = nullptr;
  TNode* NextSibling = nullptr;

  // For an identifier, its declaration once it is resolved. For a declaration of a value, its type. For a
  // routine, the other of heading and body. For an index into a value of a type with a default property,
  // that property, and for a loop "for ... in" over a value of a type with an enumerator, its GetEnumerator.
  // Null where there is none or it is unknown.
  TNode* Target = nullptr;

  bool Has(TNodeFlag flag) const { return (Flags & flag) != 0; }
  bool Is(TNodeKind kind, TTokenKind token) const { return Kind == kind && Token == token; }
  bool IsStatement() const { return Kind >= nkBlock; }
  bool IsRoutine() const { return Kind == nkRoutine || Kind == nkAnonymousRoutine; }
  bool IsMemberAccess() const { return Is(nkBinary, tkDot); }
  bool IsVariable() const { return Kind == nkVariable || Kind == nkParameter || Kind == nkResult; }

  TChildren Children() const { return TChildren(FirstChild); }
  TChildren Children(TRole role) const { return {FirstChild, role}; }
  TNode* Child(TRole role) const { return Children(role).First(); }
};

inline TChildren::TChildren(TNode* first, TRole role) : FNode(first), FRole(role) { SkipOtherRoles(); }

inline TChildren& TChildren::operator++() {
  FNode = FNode->NextSibling;
  if (FRole >= 0) SkipOtherRoles();
  return *this;
}

inline size_t TChildren::Count() const {
  size_t count = 0;
  for (TChildren rest = *this; rest != nullptr; ++rest) ++count;
  return count;
}

inline void TChildren::SkipOtherRoles() {
  while (FNode && FNode->Role != FRole) FNode = FNode->NextSibling;
}

// Visits `root` and what is below it, parents first and without recursion. The children of a node for which
// `visit` returns false are left out.
template <class TNodeType, class TVisitor>
void Walk(TNodeType& root, TVisitor&& visit) {
  for (TNodeType* node = &root;;) {
    if (visit(*node) && node->FirstChild) {
      node = node->FirstChild;
      continue;
    }
    while (node != &root && !node->NextSibling) node = node->Parent;
    if (node == &root) return;
    node = node->NextSibling;
  }
}

// Owns a tree and the texts that its names point into.
class TModule {
 public:
  TModule() = default;
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;

  TNode* Root = nullptr;

  TNode& NewNode(TNodeKind kind, int32_t line, std::string_view name = {}) {
    return FNodes.emplace_back(TNode{.Kind = kind, .Line = line, .Name = name});
  }

  // Keeps a text for as long as the module lives.
  std::string_view Keep(std::string text) { return FTexts.emplace_back(std::move(text)); }

 private:
  std::deque<TNode> FNodes;
  std::deque<std::string> FTexts;
};

}  // namespace kivsonar
