// The replaceable measure of text, through which the terminal views count columns.

#pragma once

#include <cstdint>
#include <string_view>

namespace kiv {

// Returns how many code units of `text` fit into `maxWidth` columns (all, if that is negative), and gives
// their width.
using TStringDisplayWidthFunc = size_t (*)(std::u16string_view text, int64_t maxWidth, int64_t& width);

// The measure until another is installed: one column for each code unit.
constexpr size_t CodeUnitDisplayWidth(std::u16string_view text, int64_t maxWidth, int64_t& width) {
  if (maxWidth >= 0) text = text.substr(0, maxWidth);
  width = static_cast<int64_t>(text.size());
  return text.size();
}

// Replace it only while no other thread measures.
constinit inline TStringDisplayWidthFunc StringDisplayWidthFunc = CodeUnitDisplayWidth;

}  // namespace kiv
