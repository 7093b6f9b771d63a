// Matching runs from right to left. A failure says how far it reaches, so that a combinator further right
// does not try candidates that must fail too; without that, "a a a a b" takes exponential time.

#include "css/selector.h"

#include <algorithm>
#include <span>

#include "types/keywords.h"

namespace kivsvg::css {
namespace {

// ocFailsHere rules out this node alone, ocFailsForSiblings its earlier siblings too, and
// ocFailsForAncestors also every node further up.
enum TOutcome : uint8_t { ocMatches, ocFailsHere, ocFailsForSiblings, ocFailsForAncestors };

bool HasWord(std::string_view list, std::string_view wanted) {
  for (std::string_view word; !(word = NextWord(list, WhiteSpace)).empty();) {
    if (word == wanted) return true;
  }
  return false;
}

bool MatchesValue(const TTest& test, std::string_view value) {
  const std::string_view wanted = test.Value;
  switch (test.Operator) {
    case '=':
      return value == wanted;
    case '~':
      return HasWord(value, wanted);
    case '|':
      // "en" accepts "en" and "en-US" but not "english". The size test keeps the index within the
      // value.
      return value.starts_with(wanted) && (value.size() == wanted.size() || value[wanted.size()] == '-');
    case '^':
      // Every string starts with the empty one, so without this check an empty operand would match
      // any value; the same holds for the next two cases.
      return !wanted.empty() && value.starts_with(wanted);
    case '$':
      return !wanted.empty() && value.ends_with(wanted);
    case '*':
      return !wanted.empty() && kiv::Contains(value, wanted);
    default:
      return true;
  }
}

bool MatchesPosition(const TTest& test, const TSheetPosition& position) {
  const bool ofType = test.Kind == tsNthOfType || test.Kind == tsNthLastOfType || test.Kind == tsOnlyOfType;
  const int64_t index = ofType ? position.IndexOfType : position.Index;
  const int64_t count = ofType ? position.CountOfType : position.Count;
  if (test.Kind == tsOnlyChild || test.Kind == tsOnlyOfType) return count == 1;

  const bool fromEnd = test.Kind == tsNthLastChild || test.Kind == tsNthLastOfType;
  // Index counts from 0 and an+b from 1. For 2n+1, index 2 gives the distance 2, a multiple of 2
  // with n = 1, and matches. For -n+3, index 4 also gives 2, but n would be -2, so it fails. Step
  // 0 is handled apart to avoid dividing by zero.
  const int64_t distance = (fromEnd ? count - index : index + 1) - test.Offset;
  return test.Step == 0 ? distance == 0 : distance % test.Step == 0 && distance / test.Step >= 0;
}

// Declared ahead because Passes and PassesAll call each other for :not.
bool PassesAll(const std::vector<TTest>& tests, const ISheetNode& node);

bool Passes(const TTest& test, const ISheetNode& node) {
  switch (test.Kind) {
    case tsID: {
      const std::string* id = node.GetCSSExplicitAttribute("id");
      return id && *id == test.Name;
    }
    case tsClass: {
      const auto classes = node.GetCSSClasses();
      return std::find(classes.begin(), classes.end(), test.Name) != classes.end();
    }
    case tsAttribute: {
      const std::string* value = node.GetCSSExplicitAttribute(test.Name);
      return value && MatchesValue(test, *value);
    }
    case tsType:
      return node.GetCSSTypeName() == test.Name;
    case tsRoot:
      return !node.GetCSSParent();
    case tsEmpty:
      return node.GetCSSEmpty();
    case tsLink:
      return node.HasCSSPseudoClass(pcLink);
    case tsVisited:
      return node.HasCSSPseudoClass(pcVisited);
    case tsNever:
      return false;
    case tsNot:
      return !PassesAll(test.Negated, node);
    default:
      return MatchesPosition(test, node.GetCSSPosition());
  }
}

bool PassesAll(const std::vector<TTest>& tests, const ISheetNode& node) {
  return std::all_of(tests.begin(), tests.end(), [&](const TTest& test) { return Passes(test, node); });
}

// Tests the node against the last compound, then seeks a node for the remaining ones along its
// parents or earlier siblings. For "x y z" with nested y elements, the inner y that finds no x
// above returns ocFailsForAncestors, and the outer y is not tried, since it would search only part
// of the same chain.
TOutcome Match(std::span<const TCompound> compounds, const ISheetNode& node) {
  if (!PassesAll(compounds.back().Tests, node)) return ocFailsHere;
  if (compounds.size() == 1) return ocMatches;

  const char combinator = compounds.back().Combinator;
  const bool upwards = combinator == ' ' || combinator == '>';
  const auto step = upwards ? &ISheetNode::GetCSSParent : &ISheetNode::GetCSSPreviousSibling;
  for (const ISheetNode* other = &node; (other = (other->*step)());) {
    const TOutcome outcome = Match(compounds.first(compounds.size() - 1), *other);
    // "+" has a single candidate, so its result is final, whatever it is.
    if (outcome == ocMatches || outcome == ocFailsForAncestors || combinator == '+') return outcome;
    // ">" also has one candidate, the parent, which all siblings share; hence the failure holds
    // for them too.
    if (combinator == '>' || (combinator == '~' && outcome == ocFailsForSiblings)) return ocFailsForSiblings;
  }
  return upwards ? ocFailsForAncestors : ocFailsForSiblings;
}

}  // namespace

bool TSelector::Matches(const ISheetNode& node) const { return Match(Compounds, node) == ocMatches; }

}  // namespace kivsvg::css
