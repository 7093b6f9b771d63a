// Five rules that report what <kivsonar/dataflow.h> finds about variables. Including this header registers
// them.

#pragma once

#include <kivsonar/ruleframework.h>

namespace kivsonar {

class TRuleUninitializedVariable : public TRuleBase {
 public:
  TRuleUninitializedVariable();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

// Reports the flow findings of one kind.
class TFlowVerdictRule : public TRuleBase {
 public:
  TFlowVerdictRule(TRuleMetadata metadata, TKivSonarFlowFindingKind kind)
      : TRuleBase(std::move(metadata)), FKind(kind) {}
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;

 private:
  TKivSonarFlowFindingKind FKind;
};

struct TRuleDeadStore : TFlowVerdictRule {
  TRuleDeadStore();
};

struct TRuleUninitializedVariableStrict : TFlowVerdictRule {
  TRuleUninitializedVariableStrict();
};

struct TRuleSelfAssignedNeverUsed : TFlowVerdictRule {
  TRuleSelfAssignedNeverUsed();
};

struct TRuleResultOverwrittenBeforeExit : TFlowVerdictRule {
  TRuleResultOverwrittenBeforeExit();
};

bool RegisterDataFlowRules();
inline const bool DataFlowRulesRegistered = RegisterDataFlowRules();

}  // namespace kivsonar
