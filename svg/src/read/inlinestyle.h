#pragma once

#include <string_view>
#include <vector>

#include <kivsvg/dom/element.h>

namespace kivsvg {

// The trimmed values that the style attribute gives to `name`, in any case, in order. This is no CSS parser:
// it only cuts at each ";" outside parentheses.
std::vector<std::string_view> InlineValues(const TSVGElement& element, std::string_view name);

}  // namespace kivsvg
