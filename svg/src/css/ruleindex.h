#pragma once

#include <array>
#include <compare>
#include <vector>

#include <kiv/core/stringmap.h>

#include "css/selector.h"

namespace kivsvg::css {

// Ordered from the weakest to the strongest.
struct TMatch {
  uint64_t Specificity;
  size_t Rule;

  auto operator<=>(const TMatch&) const = default;
};

// Finds the rules for an element. Each selector is filed under an id, class or tag that it demands, so that
// most of them are never tried.
class TRuleIndex {
 public:
  // Among equally specific selectors, the higher `rule` is the stronger.
  void Add(TSelector selector, size_t rule);

  // Replaces `matches`, in order.
  void Match(const ISheetNode& node, std::vector<TMatch>& matches) const;

 private:
  struct TEntry {
    TSelector Selector;
    size_t Rule;
  };

  std::array<kiv::TStringMap<std::vector<TEntry>>, tsType + 1> FFiled;  // By TTestKind.
  std::vector<TEntry> FOthers;
};

}  // namespace kivsvg::css
