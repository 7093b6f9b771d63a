// Finding things in a syntax tree. Lists are in source order, and borrow from the tree.

#pragma once

#include <vector>

#include <kivsonar/syntax.h>

namespace kivsonar {

using TNodeList = std::vector<const TNode*>;

struct TRoutineBody {
  const TNode* Routine;
  const TNode* Body;  // nkBody or nkAsm.
};

enum TValueDeclKind : uint8_t { vkConstant, vkField, vkVariable, vkParameter };

struct TValueDecl {
  const TNode* Element;
  TValueDeclKind Kind;
};

// The definitions of all named types, nested and local ones included.
TNodeList EnumerateTypes(const TNode& module);

// All routines that have a body, nested and anonymous ones included.
std::vector<TRoutineBody> EnumerateRoutines(const TNode& module);

std::vector<TValueDecl> EnumerateValueDecls(const TNode& module);

// The statements directly inside a statement or body, and those at any depth. Neither enters an anonymous
// routine.
TNodeList ChildStatements(const TNode& statement);
TNodeList CollectStatements(const TNode& statement);

// The nodes of a statement's own expressions: not those of statements or anonymous routines inside it.
TNodeList OwnNodes(const TNode& statement);

// The class, record or the like of which a declaration is a member, or null.
TNode* OwnerOf(const TNode& declaration);

// The innermost routine, anonymous or not, that a node is inside of, or null.
const TNode* EnclosingRoutine(const TNode& node);

const TNode& RootOf(const TNode& node);

// The identifier that ends "c", "a.b.c", "a.c<T>" or "inherited c"; null for any other expression.
TNode* FinalName(const TNode& expression);

// Whether an identifier is the "b" of "a.b".
inline bool IsMemberName(const TNode& name) { return name.Role == rValue && name.Parent->IsMemberAccess(); }

}  // namespace kivsonar
