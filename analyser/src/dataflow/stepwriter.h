#pragma once

#include <unordered_map>

#include <kiv/core/stringmap.h>
#include <kivsonar/traversal.h>

#include "dataflow/stepgraph.h"

namespace kivsonar {

inline constexpr TStepId NoStep = ~TStepId{0};

// Appends steps to a graph, and turns expressions into them.
class TStepWriter {
 public:
  explicit TStepWriter(const TNode* routine);

  TStepGraph Graph;
  TStepId Current = 0;     // The last step of the path being written.
  TStepId Fault = NoStep;  // Where an exception in an expression leads, if anywhere.

  // A step that nothing leads to yet.
  TStepId NewStep(TStep step = {});
  bool IsEntered(TStepId step) const { return FEntered[step]; }
  void Link(TStepId from, TStepId to, bool doubtful = false);

  // Continues the path with a new step.
  void Append(TStep step, bool doubtful = false);

  // Appends a step for a variable, unless it is not followed.
  void Touch(TStepKind kind, const TNode* variable, const TNode& site);

  // Appends what a statement's own expressions do, ending with its store if it has one.
  void Evaluate(const TNode& statement);

 private:
  const TVariable* Followed(const TNode* variable);
  std::optional<TVariable> Describe(const TNode& variable) const;
  void AppendArgumentWrites(const TNodeList& names, const TNode* target, bool conditional);
  void AppendCall(const TNode& name);
  void AppendStore(const TNode& name, bool readsItself);
  bool IsUsedHere(const TNode& name) const;

  const TNode* FRoutine;
  bool FInThread;
  std::vector<bool> FEntered;
  std::unordered_map<const TNode*, uint32_t> FSubjects;  // NoStep for a variable that is not followed.
  kiv::TTextMap<uint32_t> FLocks;
  std::vector<uint32_t> FLastRead;  // For each variable, the number of the evaluation that last read it.
  uint32_t FEvaluations = 0;
};

}  // namespace kivsonar
