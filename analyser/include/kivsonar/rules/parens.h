// Two cosmetic rules that need only tokens. Including this header registers them.

#pragma once

#include <kivsonar/ruleframework.h>

namespace kivsonar {

// Positions in an array of tokens.
using TParenIndexArray = std::vector<int32_t>;

// Each "(" that follows ":=", an arithmetic sign, "," or "(", and encloses only a dotted name, a literal or
// another pair. A stack of pairs counts once. With `keepAroundOperators`, a stack around an operation is left
// alone: one of its pairs may be there for the reader. The rule's parameter of that name sets it.
TParenIndexArray FindRedundantParens(std::span<const TKivSonarToken> tokens,
                                     bool keepAroundOperators = false);

// Each "not" that is followed by a dotted name or a literal, and then by a binary operator.
TParenIndexArray FindAmbiguousNots(std::span<const TKivSonarToken> tokens);

class TRuleRemoveRedundantParentheses : public TRuleBase {
 public:
  TRuleRemoveRedundantParentheses();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

class TRuleParenthesizeAmbiguousNot : public TRuleBase {
 public:
  TRuleParenthesizeAmbiguousNot();
  void Apply(const TRuleContext& context, TKivSonarIssueCollector& collector) const override;
};

bool RegisterParensRules();
inline const bool ParensRulesRegistered = RegisterParensRules();

}  // namespace kivsonar
