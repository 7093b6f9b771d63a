#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kiv::vp8l {

// A literal pixel, or a back reference.
struct TToken {
  uint32_t Length = 0;  // 0 for a literal.
  uint32_t Value = 0;   // The pixel, or the distance.
};
using TTokens = std::vector<TToken>;

// Greedy LZ77 over an image.
TTokens FindMatches(std::span<const uint32_t> pixels, int width);

}  // namespace kiv::vp8l
