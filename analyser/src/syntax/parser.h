// A recursive-descent parser for Object Pascal. It accepts the union of the common dialects, and stops at the
// first error.

#pragma once

#include <unordered_set>

#include <kivsonar/syntax.h>

#include "syntax/preprocessor.h"
#include "syntax/sourceerror.h"

namespace kivsonar {

// Appends children to a node that has none yet.
class TBuilder {
 public:
  // Use one builder for a node. A second one would start without a last child, and its first Add
  // would replace FirstChild and lose the children before it.
  explicit TBuilder(TNode& node) : FNode(node) {}

  // Returns the child.
  TNode& Add(TRole role, TNode& child) {
    // Role and Parent are overwritten, so a node can move here from another parent. Its
    // NextSibling is left alone: it has to be null, or the very node that is added next.
    child.Role = role;
    child.Parent = &FNode;
    (FLast ? FLast->NextSibling : FNode.FirstChild) = &child;
    return *(FLast = &child);
  }

  // Null until Add has been called on this builder.
  TNode* Last() const { return FLast; }
  TNode* operator->() const { return &FNode; }
  TNode& operator*() const { return FNode; }

 private:
  TNode& FNode;
  TNode* FLast = nullptr;
};

// All parsing functions share one cursor, FIndex with FKind. They build the tree from the bottom
// up: a node is finished, or at least created, before it is added to a parent, and a prefix
// already read, such as the left operand, is wrapped by Extend. Nodes come from the module, so
// they remain when a builder goes out of scope.
class TParser {
 public:
  // Needs at least one token, which the end token of a stream guarantees. Both arguments are kept
  // by reference and must outlive the parser.
  TParser(const TTokenStream& tokens, TModule& module)
      : FTokens(tokens), FModule(module), FKind(tokens[0]->Kind) {}

  // Raises ESourceError.
  TNode& ParseModule();

 private:
  // Where declarations stand. Only in a block do routines have bodies.
  enum TPlace : uint8_t { plInterface, plBlock, plMembers };

  // What the words so far have said about the declarations that follow.
  struct TSection {
    // The one member without a default, so "{place}" makes a section in which no keyword has been
    // read.
    TPlace Place;
    TTokenKind Keyword = tkNone;  // tkConst, tkType, tkVar or tkThreadVar.
    TVisibility Visibility = viDefault;
    bool Static = false;
  };

  // parser.cpp
  const TKivSonarToken& Peek(size_t ahead = 0) const {
    // Beyond the last token this gives the end token again, so callers may look ahead without a
    // check of the bounds.
    return *FTokens[std::min(FIndex + ahead, FTokens.Size() - 1)];
  }
  // Compares FKind and not the kind of Peek(), as the two differ while a ">>" or ">=" is half
  // used.
  bool At(TTokenKind kind) const { return FKind == kind; }
  bool AtWord(std::string_view words, size_t ahead = 0) const;
  bool AtContextualWord(std::string_view words) const;
  const TKivSonarToken& Take();
  bool Accept(TTokenKind kind);
  bool AcceptWord(std::string_view words);
  void Expect(TTokenKind kind);
  void ExpectCloseAngle();
  std::string_view ExpectName();
  std::string_view ExpectDottedName();
  void SkipTo(TTokenKind kind);
  [[noreturn]] void Fail(std::string_view expected) const;
  TNesting Nest() { return {FDepth, Peek().Line, Peek().Column}; }
  TNode& New(TNodeKind kind);
  TNode& NewFromToken(TNodeKind kind);
  TNode& NewNamed(TNodeKind kind);
  TNode& ParseUnit();
  TNode& ParseProgram();
  TNode& ParseModulePart(TPlace place);

  // declarations.cpp
  TNode& ParseDeclarationList(TPlace place);
  void ParseDeclarations(TBuilder& list, TSection section);
  bool AcceptSectionStart(TSection& section);
  bool AcceptVisibility(TSection& section);
  bool ParseDeclaration(TBuilder& list, TSection& section);
  void EndDeclaration(TPlace place);
  void SkipHints();
  TNode& ParseAttributes();
  TNode& ParseExports();
  TNode& ParseConstant();
  TNode& ParseInitialValue();
  TNode& ParseTypeDeclaration(TPlace place);
  void ParseTemplateParams(TBuilder& owner, TRole role);
  TNode& ParseValueGroup(TBuilder& list, TNodeKind kind, TRole role);
  void ParseVariables(TBuilder& list, const TSection& section);
  uint16_t ParseVariableModifiers(TPlace place);
  TNode& ParseProperty();

  // routines.cpp
  bool AtRoutine() const;
  TNode& ParseRoutine(TPlace place);
  void ParseRoutineName(TBuilder& routine, bool isOperator);
  void ParseSignature(TBuilder& routine);
  void ParseParameters(TBuilder& owner, TTokenKind closer);
  bool AtDirective(TPlace place, size_t ahead) const;
  bool ParseDirectives(TNode& routine, TPlace place);
  void ParseRoutineBlock(TBuilder& routine);
  // Reached from ParsePrimary, so expressions, statements and declarations can all nest within
  // each other.
  TNode& ParseAnonymousRoutine();
  TNode& ParseRoutineType();

  // types.cpp
  TNode& ParseType();
  TNode& ParseNamedType();
  // Used by ParsePrimary after "specialize", whose arguments need no look ahead to be told from a
  // comparison.
  TNode& ParseTypeName();
  TNode& ParseTypeOf(TNodeKind kind);
  TNode& ParseArrayType();
  TNode& ParseEnumType();
  TNode& ParseSubrangeType();
  TNode& ParseStructType();
  void ParseFields(TBuilder& members);
  void ParseVariantPart(TBuilder& members);

  // statements.cpp
  TNode& ParseStatementList(TNode& container);
  void ParseStatements(TBuilder& list);
  void ParseSubstatement(TBuilder& parent, TRole role);
  bool AtLabelMark() const;
  TNode* ParseStatement();
  TNode& ParseBlock(TNodeKind kind);
  TNode& ParseAsm();
  TNode& ParseSimpleStatement();
  TNode& ParseVarStatement();
  TNode& ParseIf();
  TNode& ParseCase();
  TNode& ParseWhileOrWith(TNodeKind kind);
  TNode& ParseRepeat();
  TNode& ParseFor();
  TNode& ParseTry();
  TNode& ParseExceptPart();
  TNode& ParseRaise();

  // expressions.cpp
  TNode& ParseExpression(int rank = 4);
  TNode& ParseRange();
  void ParseRanges(TBuilder& parent, TRole role);
  TNode& ParseFactor();
  TNode& ParsePrimary();
  TNode& ParseParentheses();
  TNode& ParseSelectors(TNode& primary);
  TNode& ParseMember(TNode& operand);
  TNode& ParseCall(TNode& callee);
  TNode& ParseSpecialization(TNode& generic);
  TBuilder Extend(TNodeKind kind, TNode& operand);
  bool AcceptSpecialize();
  bool AtTypeArguments();

  // Only read, never changed, so a token's index can serve as its identity in the two fields on
  // angle brackets below.
  const TTokenStream& FTokens;
  TModule& FModule;
  // Stays below FTokens.Size(), as Take stops at the last token.
  size_t FIndex = 0;
  TTokenKind FKind;  // Of the current token, or of what is left of ">>" or ">=" after its ">".
  int FDepth = 0;
  int FElseIfLinks = 0;  // Of the else-if chain that is being read.
  // Lets ParseParentheses read lists. ParseRoutineBlock turns it off for a body within an initial
  // value, and restores it after that.
  bool FInInitialValue = false;
  // For a "<" before this index the answer is already in FTypeArgumentStarts; from it on,
  // AtTypeArguments has to scan. It only grows. A scan that ends at token 9 sets it to 11.
  size_t FAnglesKnownUntil = 0;
  // Indexes of "<" tokens that were found to open type arguments. Absence means a comparison only
  // for indexes below FAnglesKnownUntil.
  std::unordered_set<size_t> FTypeArgumentStarts;
};

}  // namespace kivsonar
