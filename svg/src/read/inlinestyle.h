#pragma once

#include <string_view>
#include <vector>

namespace kivsvg {

// The trimmed values that a style attribute gives to `name`, in any case, in order. This is no CSS parser:
// it only cuts at each ";" outside parentheses.
std::vector<std::string_view> InlineValues(std::string_view style, std::string_view name);

}  // namespace kivsvg
