#pragma once

#include <memory>

#include <kivsonar/resolver.h>

namespace kivsonar {

// Which declarations of a module can be reached from its interface, its exports, its initialization and
// finalization or its main block. The analysis runs once, on first demand.
//
// Every Try... fails, and clears its results, if there is no resolved module.
class TKivSonarUseAnalysis {
 public:
  // The resolver may be null, and must otherwise outlive this object.
  explicit TKivSonarUseAnalysis(const TKivSonarResolver* resolver);
  ~TKivSonarUseAnalysis();

  bool EnsureAnalyzed();
  bool TryComplete() { return EnsureAnalyzed(); }

  // The types, constants, variables, properties and routines that nothing reaches, in source order. What is
  // declared inside one of them is not listed again.
  bool TryUnusedDeclarations(TNodeList& elements);

  // How often reachable code reads and writes a declaration. Also fails for one that is not used.
  bool TryAccessCounts(const TNode* element, int& reads, int& writes);

  bool TryDeclarationUsed(const TNode* element, bool& used);

 private:
  class TUseAnalyser;

  const TKivSonarResolver* FResolver;
  std::unique_ptr<TUseAnalyser> FAnalyser;
};

}  // namespace kivsonar
