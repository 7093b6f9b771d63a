/*
 * Walks the style text once, cutting it into declarations at each ";" outside parentheses, and
 * returns views into that text, so the caller has to keep it alive.
 */
#include "read/inlinestyle.h"

#include "types/keywords.h"

namespace kivsvg {

std::vector<std::string_view> InlineValues(std::string_view style, std::string_view name) {
  std::vector<std::string_view> values;
  for (size_t start = 0, end = 0; start < style.size(); start = ++end) {
    // A "(" left open takes in the rest: "a:url(x;b:1" is one item.
    for (int depth = 0; end < style.size() && (depth > 0 || style[end] != ';'); ++end) {
      if (style[end] == '(') ++depth;
      if (style[end] == ')' && depth > 0) --depth;
    }
    const std::string_view item = style.substr(start, end - start);
    const size_t colon = item.find(':');
    if (colon != item.npos && IsKeyword(item.substr(0, colon), name))
      values.push_back(kiv::Trim(item.substr(colon + 1)));
  }
  return values;
}

}  // namespace kivsvg
