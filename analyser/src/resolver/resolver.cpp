/*
 * Loads a file, has TBinder bind its module, and then answers questions about the bound tree: what
 * a statement reads and writes, which generic constraints go unused, which specialisations are
 * unconstrained or nested too deeply, and what anonymous routines capture. FModule is set only if
 * loading and binding gave no diagnostic, and without it the queries return false and leave their
 * lists alone. Otherwise they clear the lists and fill them from the targets, accesses and flags
 * that binding left on the nodes.
 */
#include <kivsonar/resolver.h>

#include <algorithm>

#include "resolver/binder.h"

namespace kivsonar {
namespace {

// The first node below `root` that matches, leaving out the anonymous routines inside it if asked to.
template <class TPredicate>
const TNode* FindFirst(const TNode& root, TPredicate matches, bool enterAnonymous = true) {
  const TNode* found = nullptr;
  Walk(root, [&](const TNode& node) {
    if (!found && matches(node)) found = &node;
    // The root is always entered, so a search that starts at an anonymous routine still looks
    // inside it when nested ones are left out.
    return !found && (enterAnonymous || &node == &root || node.Kind != nkAnonymousRoutine);
  });
  return found;
}

// Visits the specialisations in declarations, and what is inside one if `visit` returns true. A body that
// repeats its heading's signature does not count again.
template <class TVisitor>
void VisitDeclaredSpecializations(const TNode& root, TVisitor visit) {
  Walk(root, [&](const TNode& node) {
    if (node.Kind == nkSpecialization) return visit(node);
    const bool isSignature = node.Role == rParameter || node.Role == rResult;
    if (isSignature && node.Parent->Kind == nkRoutine && node.Parent->Target && node.Parent->Child(rBody))
      return false;
    return node.Kind != nkBody && node.Kind != nkAttributes && node.Role != rOwner && node.Role != rValue;
  });
}

bool IsUnconstrainedGeneric(const TNode* declaration) {
  if (!declaration || declaration->Kind != nkTypeDecl || ArityOf(*declaration) == 0) return false;
  // One constrained parameter is enough to make the whole generic count as constrained.
  for (const TNode& param : declaration->Children(rTemplateParam)) {
    if (param.FirstChild) return false;
  }
  return true;
}

// TNode<T> in a generic only hands the question on to whoever specialises that.
bool OnlyPassesParamsOn(const TNode& specialization) {
  for (TNode& argument : specialization.Children(rArgument)) {
    if (!argument.Target || argument.Target->Kind != nkTemplateParam) return false;
  }
  return true;
}

// Counts the levels of type arguments. For TList<TList<Integer>>, Integer has depth 0, the inner
// list 0 + 1 = 1 and the outer 1 + 1 = 2. Arguments are measured by the recursive call, so the
// walk does not enter them again.
int DepthOf(const TNode& type) {
  int deepest = 0;
  Walk(type, [&](const TNode& node) {
    if (&node == &type || node.Role != rArgument) return true;
    deepest = std::max(deepest, DepthOf(node) + (node.Parent->Kind == nkSpecialization));
    return false;
  });
  return deepest;
}

// TV<TV<Integer>> inside a specialisation of TV that has been found already, which says all there is to say.
bool NestsInSameGeneric(const TNode& specialization, const TNodeList& found) {
  const TNode* generic = FinalName(specialization)->Target;
  for (const TNode* outer = specialization.Parent; outer; outer = outer->Parent) {
    if (outer->Kind != nkSpecialization) continue;
    // The outer one must be in the list already, which holds because the walk visits a
    // specialisation before its arguments.
    if (FinalName(*outer)->Target == generic && std::ranges::find(found, outer) != found.end()) return true;
  }
  return false;
}

// "record" promises nothing that code could use.
bool HasUsableConstraint(const TNode& param) {
  return param.FirstChild && (param.FirstChild->Token != tkRecord || param.FirstChild->NextSibling);
}

// A generic with nothing but unpaired headings, such as an interface, has no code that could use a
// constraint, so its parameters are not reported.
bool IsImplemented(const TNode& generic) {
  return FindFirst(generic, [](const TNode& node) {
    return node.Kind == nkRoutine && (node.Target || node.Child(rBody));
  });
}

void FindCaptures(const TNode& loop, TNodeList& identifiers) {
  const TNode& control = *loop.FirstChild;
  const TNode* body = loop.Child(rBody);
  if (control.Kind != nkIdentifier || !control.Target || !body) return;
  Walk(*body, [&](const TNode& node) {
    if (node.Kind != nkAnonymousRoutine) return true;
    const TNode* capture = FindFirst(node, [&](const TNode& name) {
      return name.Kind == nkIdentifier && name.Target == control.Target && !name.Has(nfUncertain);
    });
    // Each outermost anonymous routine gives at most one capture. Those nested in it are searched
    // along with it and not entered again.
    if (capture) identifiers.push_back(capture);
    return false;
  });
}

}  // namespace

TKivSonarResolver::TKivSonarResolver(TKivSonarProjectIndex& index, const std::string& file) {
  const TKivSonarSourceFile& source = index.Load(file);
  FDiagnostic = source.Diagnostic();
  if (FDiagnostic) return;
  try {
    TBinder(index, source).BindModule();
    // The binder records ordinary errors and goes on, so they are fetched here; circular or too
    // deeply nested units arrive as an exception instead.
    if (const auto& error = index.Symbols().Of(*source.Module()).Error)
      FDiagnostic = error->ToDiagnostic(file);
  } catch (const ESourceError& error) {
    FDiagnostic = error.ToDiagnostic(file);
  }
  if (!FDiagnostic) FModule = source.Module();
}

bool TKivSonarResolver::TryStatementAccess(const TNode& statement, TNodeList& references, TNodeList& reads,
                                           TNodeList& writes) const {
  if (!FModule || !statement.IsStatement() || statement.Kind == nkAsm) return false;
  references.clear();
  reads.clear();
  writes.clear();
  for (const TNode* node : OwnNodes(statement)) {
    if (node->Kind == nkVariable && node->Child(rValue)) writes.push_back(node);
    if (node->Kind != nkIdentifier || !node->Target || !node->Target->IsVariable() || node->Access == acNone)
      continue;
    if (node->Access != acWrite) {
      references.push_back(IsMemberName(*node) ? node->Parent : node);
      reads.push_back(node->Target);
    }
    if (node->Access != acRead && node->Access != acAddress) writes.push_back(node->Target);
  }
  return true;
}

bool TKivSonarResolver::TryUnusedGenericConstraints(TNodeList& params) const {
  if (!FModule) return false;
  params.clear();
  Walk(*FModule, [&](const TNode& node) {
    if (node.Role == rTemplateParam && HasUsableConstraint(node) && !node.Has(nfReliedOn)) {
      const TNode& generic = *node.Parent;
      // A routine body that repeats its heading has template parameters of its own; only those of
      // the heading are reported.
      const bool repeatsHeading = generic.Kind == nkRoutine && generic.Target && generic.Child(rBody);
      if (!repeatsHeading && IsImplemented(generic)) params.push_back(&node);
    }
    return node.Kind != nkBody;
  });
  return true;
}

bool TKivSonarResolver::TryUnconstrainedSpecializations(TNodeList& specializations) const {
  if (!FModule) return false;
  specializations.clear();
  VisitDeclaredSpecializations(*FModule, [&](const TNode& node) {
    if (IsUnconstrainedGeneric(FinalName(node)->Target) && !OnlyPassesParamsOn(node) &&
        !NestsInSameGeneric(node, specializations))
      specializations.push_back(&node);
    return true;
  });
  return true;
}

bool TKivSonarResolver::TryDeepNestedSpecializations(int maxDepth, TNodeList& specializations,
                                                     std::vector<int>& depths) const {
  if (!FModule) return false;
  specializations.clear();
  depths.clear();
  VisitDeclaredSpecializations(*FModule, [&](const TNode& node) {
    if (const int depth = DepthOf(node); depth > maxDepth) {
      specializations.push_back(&node);
      depths.push_back(depth);
    }
    // Arguments of a specialisation are not visited, so only the outermost is measured: with a
    // limit of 1, TList<TList<Integer>> is reported once, with depth 2.
    return false;
  });
  return true;
}

bool TKivSonarResolver::TryAnonMethodLoopVarCaptures(TNodeList& identifiers) const {
  if (!FModule) return false;
  identifiers.clear();
  Walk(*FModule, [&](const TNode& node) {
    if (node.Kind == nkFor) FindCaptures(node, identifiers);
    return true;
  });
  // Nested loops are searched one after the other over overlapping bodies, so captures can be
  // found out of line order.
  std::ranges::stable_sort(identifiers, {}, &TNode::Line);
  return true;
}

bool TKivSonarResolver::TryAnonMethodSelfCaptures(TNodeList& nodes) const {
  if (!FModule) return false;
  nodes.clear();
  Walk(*FModule, [&](const TNode& node) {
    if (node.Kind != nkAnonymousRoutine) return true;
    // Nested anonymous routines are left out because the walk goes on into them and reports each
    // by itself.
    const TNode* capture = FindFirst(
        node, [](const TNode& inner) { return inner.Has(nfInstance); }, false);
    if (capture) nodes.push_back(capture);
    return true;
  });
  return true;
}

}  // namespace kivsonar
