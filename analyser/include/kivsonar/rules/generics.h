// Six rules about generics, anonymous methods and attributes. Including this header registers them.

#pragma once

#include <kivsonar/ruleframework.h>

namespace kivsonar {

// Reports the elements that a query of the resolver returns, each under a name.
class TResolverQueryRule : public TRuleBase {
 public:
  using TQuery = bool (TKivSonarResolver::*)(TNodeList&) const;
  using TNamer = std::string_view (*)(const TNode&);

  TResolverQueryRule(TRuleMetadata metadata, TQuery query, TNamer namer)
      : TRuleBase(std::move(metadata)), FQuery(query), FNamer(namer) {}
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;

 private:
  TQuery FQuery;
  TNamer FNamer;
};

struct TRuleGenericConstraintUnused : TResolverQueryRule {
  TRuleGenericConstraintUnused();
};

struct TRuleSpecializationOfUnconstrainedGeneric : TResolverQueryRule {
  TRuleSpecializationOfUnconstrainedGeneric();
};

struct TRuleAnonymousMethodCapturesLoopVariable : TResolverQueryRule {
  TRuleAnonymousMethodCapturesLoopVariable();
};

struct TRuleAnonymousMethodCapturesSelf : TResolverQueryRule {
  TRuleAnonymousMethodCapturesSelf();
};

// Has the parameter "maxDepth", 3 by default.
class TRuleNestedGenericSpecializationDepth : public TRuleBase {
 public:
  TRuleNestedGenericSpecializationDepth();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

class TRuleAttributeOnNonRttiMember : public TRuleBase {
 public:
  TRuleAttributeOnNonRttiMember();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

bool RegisterGenericsRules();
inline const bool GenericsRulesRegistered = RegisterGenericsRules();

}  // namespace kivsonar
