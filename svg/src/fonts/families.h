#pragma once

#include <string_view>
#include <vector>

#include <kivsvg/types/font.h>

namespace kivsvg {

// The names in a font-family list, without their quotes.
inline std::vector<std::string_view> FamilyNames(std::string_view families) {
  std::vector<std::string_view> names;
  for (size_t index = 1; index <= families.size();) {
    if (const std::string_view name = SVGNextFamily(families, index); !name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace kivsvg
