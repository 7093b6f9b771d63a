// Five rules about threads. Including this header registers them.

#pragma once

#include <kivsonar/ruleframework.h>

namespace kivsonar {

// Reports the concurrency findings of one kind.
class TConcurrencyVerdictRule : public TRuleBase {
 public:
  TConcurrencyVerdictRule(TRuleMetadata metadata, TKivSonarConcurrencyFindingKind kind)
      : TRuleBase(std::move(metadata)), FKind(kind) {}
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;

 private:
  TKivSonarConcurrencyFindingKind FKind;
};

struct TRuleGlobalWrittenFromThreadRoutine : TConcurrencyVerdictRule {
  TRuleGlobalWrittenFromThreadRoutine();
};

struct TRuleSynchronizeWithLockHeld : TConcurrencyVerdictRule {
  TRuleSynchronizeWithLockHeld();
};

struct TRuleCriticalSectionNotInitialized : TConcurrencyVerdictRule {
  TRuleCriticalSectionNotInitialized();
};

// The members that VclAccessOffMainThread takes for those of a control.
inline constexpr std::string_view CUIMEMBERNAMES[] = {"Canvas",  "Caption", "Checked", "Color", "Cursor",
                                                      "Enabled", "Font",    "Hint",    "Lines", "Visible"};

// Goes by names as they are written, so it also works where a file does not resolve.
class TRuleVclAccessOffMainThread : public TRuleBase {
 public:
  TRuleVclAccessOffMainThread();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

// An assignment in the initialization section does not count, since it serves the main thread only. A module
// with assembler is not judged.
class TRuleThreadvarInitialization : public TRuleBase {
 public:
  TRuleThreadvarInitialization();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

bool RegisterConcurrencyRules();
inline const bool ConcurrencyRulesRegistered = RegisterConcurrencyRules();

}  // namespace kivsonar
