// The selectors of Selectors Level 3, without namespaces and without what depends on a user's actions.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/dom/sheetnode.h>

namespace kivsvg::css {

// In the order of how few elements each is likely to let through, for the first three.
enum TTestKind : uint8_t {
  tsID,
  tsClass,
  tsType,
  tsAttribute,
  tsNthChild,
  tsNthLastChild,
  tsNthOfType,
  tsNthLastOfType,
  tsOnlyChild,
  tsOnlyOfType,
  tsRoot,
  tsEmpty,
  tsLink,
  tsVisited,
  tsNever,  // Such as :hover.
  tsNot,
};

// One simple selector.
struct TTest {
  TTestKind Kind = tsNever;
  std::string Name;      // The id, class, tag or attribute.
  char Operator = '\0';  // Of an attribute: "=", what stands before the "=", or NUL for mere presence.
  std::string Value;
  int Step = 0;  // The a and b of an+b.
  int Offset = 1;
  std::vector<TTest> Negated;  // Of :not.
};

struct TCompound {
  char Combinator = ' ';  // Towards the compound on its left: " ", ">", "+" or "~".
  std::vector<TTest> Tests;
};

struct TSelector {
  std::vector<TCompound> Compounds;  // From left to right; at least one.
  uint64_t Specificity = 0;

  bool Matches(const ISheetNode& node) const;
};

// The selectors of a comma-separated list; none if one of them is invalid.
std::vector<TSelector> ParseSelectors(std::string_view text);

}  // namespace kivsvg::css
