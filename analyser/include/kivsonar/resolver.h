#pragma once

#include <optional>

#include <kivsonar/projectindex.h>
#include <kivsonar/traversal.h>

namespace kivsonar {

// Binds the names of one file to their declarations (see TNode::Target), and answers questions about them.
//
// It is tolerant: a unit that is missing or cannot be parsed is opaque, and names that may come from it stay
// unbound. Resolution fails on a duplicate name, a method body without a declaration, units that use one
// another in a circle, and a name that nothing could declare.
//
// Every Try... fails, leaving its results alone, if resolution did. Lists are in source order.
class TKivSonarResolver {
 public:
  // The index must outlive the resolver.
  TKivSonarResolver(TKivSonarProjectIndex& index, const std::string& file);

  // Null if the file could not be parsed or resolved.
  const TNode* GetResolvedModule() const { return FModule; }
  const std::optional<TKivSonarDiagnostic>& Diagnostic() const { return FDiagnostic; }

  // The line in the file itself: for included text, that of the directive.
  int32_t SourceRow(const TNode& element) const { return element.Line; }

  // The variables that a statement's own expressions may read, each with the expression that names it in
  // `references`, and those that they may write. Fails for assembler.
  bool TryStatementAccess(const TNode& statement, TNodeList& references, TNodeList& reads,
                          TNodeList& writes) const;

  // The constrained template parameters whose values the generic's routines only ever copy.
  bool TryUnusedGenericConstraints(TNodeList& params) const;

  // The specialisations, in declarations, of generics that constrain none of their parameters.
  bool TryUnconstrainedSpecializations(TNodeList& specializations) const;

  // The outermost specialisations, in declarations, that are written with more than `maxDepth` levels.
  bool TryDeepNestedSpecializations(int maxDepth, TNodeList& specializations, std::vector<int>& depths) const;

  // Where an anonymous routine first names the variable of a for loop around it, declared outside that loop.
  bool TryAnonMethodLoopVarCaptures(TNodeList& identifiers) const;

  // Where an anonymous routine first reaches the instance of the method around it.
  bool TryAnonMethodSelfCaptures(TNodeList& nodes) const;

 private:
  const TNode* FModule = nullptr;
  std::optional<TKivSonarDiagnostic> FDiagnostic;
};

}  // namespace kivsonar
