/*
 * Finds needless parentheses and ambiguous uses of not from the tokens alone, without a syntax
 * tree. TSignificant drops the trivia, so that neighbouring positions mean neighbouring tokens
 * whatever space or comments lie between. Both Find functions search in those positions and at the
 * end turn them into indexes into the full token list, which the rules need to look up lines and
 * columns.
 */
#include <kivsonar/rules/parens.h>

#include <algorithm>
#include <utility>

#include <kivsonar/rules/consts.h>

namespace kivsonar {
namespace {

// The kinds of the tokens that are not trivia. Beyond the last, every position reads as tkNone.
class TSignificant {
 public:
  explicit TSignificant(std::span<const TKivSonarToken> tokens) : FTokens(tokens) {
    FKinds.reserve(
        std::ranges::count_if(tokens, [](const TKivSonarToken& token) { return !token.IsTrivia(); }));
    for (const TKivSonarToken& token : tokens) {
      if (!token.IsTrivia()) FKinds.push_back(token.Kind);
    }
  }

  size_t Count() const { return FKinds.size(); }
  TTokenKind operator[](size_t i) const { return i < Count() ? FKinds[i] : tkNone; }

  bool IsAtom(size_t i) const {
    return (*this)[i] == tkIdentifier || (*this)[i] == tkNumber || (*this)[i] == tkString;
  }

  // The position after the dotted name, number or string that starts at an atom.
  size_t AfterOperand(size_t i) const {
    while ((*this)[i + 1] == tkDot && IsAtom(i + 2)) i += 2;
    // In "A.B.C)" with A at 0, i steps to 2 and 4 and the result is 5, the closing parenthesis. A
    // dot with no atom after it ends the operand before the dot.
    return i + 1;
  }

  // For each "(" the position of its ")", and 0 for everything else.
  std::vector<uint32_t> Matches() const {
    // Zero can stand for no match because a closing parenthesis at position 0 has nothing before
    // it to close. An unclosed "(" keeps its 0, and a ")" without a partner is passed over.
    std::vector<uint32_t> matches(Count());
    std::vector<uint32_t> open;
    for (uint32_t i = 0; i < Count(); ++i) {
      if ((*this)[i] == tkOpenParen) open.push_back(i);
      if ((*this)[i] != tkCloseParen || open.empty()) continue;
      matches[open.back()] = i;
      open.pop_back();
    }
    return matches;
  }

  // Turns ascending positions among these into positions among all the tokens.
  TParenIndexArray TokenPositions(TParenIndexArray positions) const {
    // Rewrites the array in place: next marks both the position looked for and the slot that takes
    // the answer. The positions must be strictly ascending and below Count(), as the loop ends
    // only once each is found. For the tokens "A", a space and "(", position 1 becomes 2.
    auto next = positions.begin();
    for (int32_t i = 0, significant = 0; next != positions.end(); ++i) {
      if (FTokens[i].IsTrivia()) continue;
      if (significant++ == *next) *next++ = i;
    }
    return positions;
  }

 private:
  std::span<const TKivSonarToken> FTokens;
  std::vector<TTokenKind> FKinds;
};

// After anything else, a parenthesis may belong to a call or be there for the reader.
bool PrecedesGrouping(TTokenKind kind) {
  return kind == tkAssign || kind == tkPlus || kind == tkMinus || kind == tkStar || kind == tkSlash ||
         kind == tkComma || kind == tkOpenParen;
}

// Ranks above 1 are the levels that TEvaluator reads as binary operators. The shifts are excepted,
// so "not A shl 2" is not reported.
bool IsBinaryOperator(TTokenKind kind) {
  return PrecedenceRank(kind) > 1 && kind != tkShiftLeft && kind != tkShiftRight;
}

// Whether the innermost of the stack of pairs that opens at `open` holds more than a dotted name or a
// literal.
bool EnclosesOperation(const TSignificant& kinds, const std::vector<uint32_t>& matches, size_t open) {
  while (kinds[open + 1] == tkOpenParen && matches[open + 1] + 1 == matches[open]) ++open;
  // In "((A + B))" with the outer pair opening at 0, the loop moves open to 1. The operand A then
  // ends at 3, not at the closing 5, so there is an operation inside. In "((A))" the operand ends
  // right at the closing parenthesis.
  return !(kinds.IsAtom(open + 1) && kinds.AfterOperand(open + 1) == matches[open]);
}

TRuleMetadata CosmeticRule(std::string_view id) {
  return TRuleMetadata::Make(id, rlTokens, rlTokens, sevMinor, itCodeSmell, tiCertain, true);
}

}  // namespace

TParenIndexArray FindRedundantParens(std::span<const TKivSonarToken> tokens, bool keepAroundOperators) {
  const TSignificant kinds(tokens);
  const std::vector<uint32_t> matches = kinds.Matches();
  TParenIndexArray found;
  bool doubled = false;
  // Starts at 1 because the token before each parenthesis is read, so one that opens the input is
  // not reported.
  for (size_t i = 1; i < kinds.Count(); ++i) {
    // True if the previous position opened a pair that directly wraps this one. Of a stack such as
    // "(((A)))" at most the outermost pair is reported, and a later run can take the next. The
    // exchange also clears the flag for positions that leave the loop body early.
    const bool isInner = std::exchange(doubled, false);
    if (matches[i] == 0 || !PrecedesGrouping(kinds[i - 1])) continue;
    // The index is in range, since a matched parenthesis has its partner at i + 1 or later. If the
    // next token opens nothing its match is 0, and 0 + 1 cannot equal matches[i], which is at
    // least 2 here.
    doubled = matches[i + 1] + 1 == matches[i];
    const bool isSimple = kinds.IsAtom(i + 1) && kinds.AfterOperand(i + 1) == matches[i];
    // "X := (A.B)" qualifies as simple and "X := ((A + B))" as doubled, while "X := (A + B)" is
    // neither and stays. With keepAroundOperators the doubled pair around an operation stays too,
    // but "((A))" is still reported.
    if (isInner || !(doubled || isSimple) ||
        (keepAroundOperators && doubled && EnclosesOperation(kinds, matches, i)))
      continue;
    found.push_back(static_cast<int32_t>(i));
  }
  return kinds.TokenPositions(std::move(found));
}

TParenIndexArray FindAmbiguousNots(std::span<const TKivSonarToken> tokens) {
  const TSignificant kinds(tokens);
  TParenIndexArray found;
  for (size_t i = 0; i < kinds.Count(); ++i) {
    // In "not A = B" the not binds to A alone, which is easily read the other way. An operand in
    // parentheses is no atom, and in "not F(X) = 1" a parenthesis follows the operand, so neither
    // is reported.
    if (kinds[i] == tkNot && kinds.IsAtom(i + 1) && IsBinaryOperator(kinds[kinds.AfterOperand(i + 1)])) {
      found.push_back(static_cast<int32_t>(i));
    }
  }
  return kinds.TokenPositions(std::move(found));
}

TRuleRemoveRedundantParentheses::TRuleRemoveRedundantParentheses()
    : TRuleBase(CosmeticRule("RemoveRedundantParentheses")
                    .AddParam("keepAroundOperators", pkBoolean)
                    .WithDescription("Flags redundant parentheses that can be removed.")) {}

void TRuleRemoveRedundantParentheses::Apply(const TRuleContext& context,
                                            TKivSonarIssueCollector& collector) const {
  const bool keep = context.Config.RuleParamBool(Metadata().Id, "keepAroundOperators", false);
  for (const int32_t position : FindRedundantParens(context.Tokens, keep)) {
    EmitAt(context, collector, context.Tokens[position].Line, context.Tokens[position].Column, {}, "(");
  }
}

TRuleParenthesizeAmbiguousNot::TRuleParenthesizeAmbiguousNot()
    : TRuleBase(CosmeticRule("ParenthesizeAmbiguousNot")
                    .WithDescription("Flags an ambiguous not; parenthesize the negated operand.")) {}

void TRuleParenthesizeAmbiguousNot::Apply(const TRuleContext& context,
                                          TKivSonarIssueCollector& collector) const {
  for (const int32_t position : FindAmbiguousNots(context.Tokens)) {
    EmitAt(context, collector, context.Tokens[position].Line, context.Tokens[position].Column, {}, "not");
  }
}

bool RegisterParensRules() {
  static const bool registered = [] {
    RegisterRule(std::make_unique<TRuleRemoveRedundantParentheses>(), SRemoveRedundantParentheses);
    RegisterRule(std::make_unique<TRuleParenthesizeAmbiguousNot>(), SParenthesizeAmbiguousNot);
    return true;
  }();
  return registered;
}

}  // namespace kivsonar
