/*
 * Turns the results of the data flow analysis into issues; the analysis itself is done by the
 * context's DataFlow object. TRuleUninitializedVariable has a query of its own, while the other
 * four rules share TFlowVerdictRule::Apply and differ just in their metadata and in the kind of
 * finding they keep. RegisterDataFlowRules hands one instance of each rule to the registry under
 * its key.
 */
#include <kivsonar/rules/dataflow.h>

#include <kivsonar/rules/consts.h>

namespace kivsonar {
namespace {

TRuleMetadata Bug(std::string_view id, std::string_view description) {
  return TRuleMetadata::Make(id, rlResolver, rlResolver, sevMajor, itBug, tiLikely)
      .WithDescription(description);
}

TRuleMetadata Smell(std::string_view id, std::string_view description) {
  return TRuleMetadata::Make(id, rlResolver, rlResolver, sevMinor, itCodeSmell, tiLikely)
      .WithDescription(description);
}

}  // namespace

TRuleUninitializedVariable::TRuleUninitializedVariable()
    : TRuleBase(
          Bug("UninitializedVariable",
              "Flags a simple-typed routine local or program global read before any definition of it.")) {}

void TRuleUninitializedVariable::Apply(const TRuleContext& context,
                                       TKivSonarIssueCollector& collector) const {
  // The two arrays run in parallel: names[i] belongs to elements[i], so the query must fill both
  // to the same length.
  TNodeList elements;
  TKivSonarStringArray names;
  // A false return ends the rule with no issue, even if something was already put into the arrays.
  if (!context.DataFlow->TryUninitializedUses(elements, names)) return;
  for (size_t i = 0; i < elements.size(); ++i) EmitNamed(context, collector, *elements[i], names[i]);
}

void TFlowVerdictRule::Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const {
  std::vector<TKivSonarFlowFinding> findings;
  // Every verdict rule asks for the same list, in which the kinds are mixed, and picks out its own
  // below. A further verdict therefore needs a kind and a constructor, but no Apply.
  if (!context.DataFlow->TryFlowFindings(findings)) return;
  for (const auto& [element, name, kind] : findings) {
    if (kind == FKind) EmitNamed(context, collector, *element, name);
  }
}

TRuleDeadStore::TRuleDeadStore()
    : TFlowVerdictRule(
          Smell(
              "DeadStore",
              "Flags a store to a simple-typed routine local that every path overwrites before reading it."),
          ffDeadStore) {}

TRuleUninitializedVariableStrict::TRuleUninitializedVariableStrict()
    : TFlowVerdictRule(Bug("UninitializedVariableStrict",
                           "Flags a read of a simple-typed routine local that is assigned on one incoming "
                           "path and not on another."),
                       ffUninitializedStrict) {}

TRuleSelfAssignedNeverUsed::TRuleSelfAssignedNeverUsed()
    : TFlowVerdictRule(
          Smell("SelfAssignedNeverUsed",
                "Flags a store computed from a routine local's own previous value that no path ever reads."),
          ffSelfAssigned) {}

TRuleResultOverwrittenBeforeExit::TRuleResultOverwrittenBeforeExit()
    : TFlowVerdictRule(
          Bug("ResultOverwrittenBeforeExit",
              "Flags a store to a function result that every returning path overwrites before reading it."),
          ffResultOverwritten) {}

bool RegisterDataFlowRules() {
  // The initializer of a function-local static runs once, even if threads race to the first call,
  // so calling this again does not register the rules twice.
  static const bool registered = [] {
    RegisterRule(std::make_unique<TRuleUninitializedVariable>(), SUninitializedVariable);
    RegisterRule(std::make_unique<TRuleDeadStore>(), SDeadStore);
    RegisterRule(std::make_unique<TRuleUninitializedVariableStrict>(), SUninitializedVariableStrict);
    RegisterRule(std::make_unique<TRuleSelfAssignedNeverUsed>(), SSelfAssignedNeverUsed);
    RegisterRule(std::make_unique<TRuleResultOverwrittenBeforeExit>(), SResultOverwrittenBeforeExit);
    return true;
  }();
  return registered;
}

}  // namespace kivsonar
