/*
 * Answers questions about a parsed tree by walking down from a node or up its Parent links. The
 * lists hold pointers into the tree and own nothing, so the tree must outlive them. In the
 * callbacks of Walk(), true means to go on into the children of the node.
 */
#include <kivsonar/traversal.h>

namespace kivsonar {

TNodeList EnumerateTypes(const TNode& module) {
  TNodeList types;
  Walk(module, [&](const TNode& node) {
    // A forward declaration such as "TFoo = class;" is left out, so that the full one alone stands
    // for the type.
    if (node.Role == rType && node.Parent->Kind == nkTypeDecl && !node.Has(nfForward)) types.push_back(&node);
    return true;
  });
  return types;
}

std::vector<TRoutineBody> EnumerateRoutines(const TNode& module) {
  std::vector<TRoutineBody> routines;
  Walk(module, [&](const TNode& node) {
    if (const TNode* body = node.IsRoutine() ? node.Child(rBody) : nullptr) routines.push_back({&node, body});
    return true;
  });
  return routines;
}

std::vector<TValueDecl> EnumerateValueDecls(const TNode& module) {
  std::vector<TValueDecl> values;
  Walk(module, [&](const TNode& node) {
    if (node.Kind == nkConstant) values.push_back({&node, vkConstant});
    if (node.Kind == nkVariable) values.push_back({&node, OwnerOf(node) ? vkField : vkVariable});
    if (node.Kind == nkParameter) values.push_back({&node, vkParameter});
    return true;
  });
  return values;
}

TNodeList ChildStatements(const TNode& statement) {
  TNodeList statements;
  for (const TNode& child : statement.Children()) {
    if (child.IsStatement()) statements.push_back(&child);
  }
  return statements;
}

TNodeList CollectStatements(const TNode& statement) {
  TNodeList statements;
  Walk(statement, [&](const TNode& node) {
    if (&node == &statement) return true;
    if (node.IsStatement()) statements.push_back(&node);
    // The walk stops at a node that is no statement, so statements inside an expression, as in an
    // anonymous routine, are not reached.
    return node.IsStatement();
  });
  return statements;
}

TNodeList OwnNodes(const TNode& statement) {
  TNodeList nodes;
  Walk(statement, [&](const TNode& node) {
    if (&node == &statement) return true;
    // A caller that visits one statement after the other would otherwise meet the nodes of an
    // inner one twice.
    if (node.IsStatement() || node.Kind == nkAnonymousRoutine) return false;
    nodes.push_back(&node);
    return true;
  });
  return nodes;
}

TNode* OwnerOf(const TNode& declaration) {
  // Members hang on a list with the role rMembers, so the type is two levels up.
  const TNode* list = declaration.Parent;
  return list && list->Role == rMembers ? list->Parent : nullptr;
}

const TNode* EnclosingRoutine(const TNode& node) {
  const TNode* outer = node.Parent;
  while (outer && !outer->IsRoutine()) outer = outer->Parent;
  return outer;
}

const TNode& RootOf(const TNode& node) {
  const TNode* root = &node;
  while (root->Parent) root = root->Parent;
  return *root;
}

TNode* FinalName(const TNode& expression) {
  // "A.B<Byte>" gives B: the specialization leads to "A.B", whose rValue is the last name.
  const TNode* name = expression.Kind == nkSpecialization ? expression.FirstChild : &expression;
  if (name->IsMemberAccess() || name->Kind == nkInherited) return name->Child(rValue);
  return name->Kind == nkIdentifier ? const_cast<TNode*>(name) : nullptr;
}

}  // namespace kivsonar
