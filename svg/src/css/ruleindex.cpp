/*
 * Files selectors by what their rightmost compound demands, then tries on an element only those
 * filed under its id, classes and tag, plus the unfiled ones. Each selector is stored once, so it
 * is reported at most once per element.
 */
#include "css/ruleindex.h"

#include <algorithm>

namespace kivsvg::css {

void TRuleIndex::Add(TSelector selector, size_t rule) {
  const std::vector<TTest>& tests = selector.Compounds.back().Tests;
  // The lowest kind is the most selective: "g.a#b" is filed under the id "b". A bare "*" has no
  // tests and goes to FOthers.
  const auto key = std::min_element(tests.begin(), tests.end(),
                                    [](const TTest& a, const TTest& b) { return a.Kind < b.Kind; });
  std::vector<TEntry>& entries =
      key != tests.end() && key->Kind <= tsType ? FFiled[key->Kind][key->Name] : FOthers;
  // `key` points into the selector, so the list must be chosen before the move.
  entries.push_back({std::move(selector), rule});
}

void TRuleIndex::Match(const ISheetNode& node, std::vector<TMatch>& matches) const {
  const auto tryAll = [&](const std::vector<TEntry>& entries) {
    for (const auto& [selector, rule] : entries) {
      if (selector.Matches(node)) matches.push_back({selector.Specificity, rule});
    }
  };
  const auto tryFiled = [&](TTestKind kind, std::string_view name) {
    if (const auto* entries = kiv::FindValue(FFiled[kind], name)) tryAll(*entries);
  };

  matches.clear();
  if (const std::string* id = node.GetCSSExplicitAttribute("id")) tryFiled(tsID, *id);
  // A class may be listed any number of times, and its rules count once.
  const auto classes = node.GetCSSClasses();
  if (classes.size() == 1) {
    tryFiled(tsClass, classes.front());
  } else {
    std::vector<std::string_view> names(classes.begin(), classes.end());
    std::sort(names.begin(), names.end());
    std::for_each(names.begin(), std::unique(names.begin(), names.end()),
                  [&](auto name) { tryFiled(tsClass, name); });
  }
  tryFiled(tsType, node.GetCSSTypeName());
  tryAll(FOthers);
  std::sort(matches.begin(), matches.end());
}

}  // namespace kivsvg::css
