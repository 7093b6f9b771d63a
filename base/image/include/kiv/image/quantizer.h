#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <kiv/image/image.h>

namespace kiv {

// Chooses one palette for any number of images by median cut. It looks at the upper 8 bits of red, green and
// blue, and not at alpha. The result depends only on how often each colour occurs.
class TKivMedianCutQuantizer {
 public:
  // Counts the colours of `image`, in any pixel format, which is not needed afterwards.
  void Add(const TKivCustomImage& image);

  // Counts `count` pixels of one colour, as many calls of Add would.
  void Add(TKivColor color, uint64_t count);

  // At most `colorCount` opaque colours; the images' own if they have no more than that.
  std::vector<TKivColor> Palette(size_t colorCount) const;

  // The most that one call of Add(color, count) adds to CountBytes.
  static constexpr size_t MostCountGrowth = 256 * sizeof(uint32_t);

  // The memory that the counts take.
  size_t CountBytes() const {
    return FCounts.size() * sizeof(FCounts[0]) + FBlueCountsMade * sizeof(TBlueCounts);
  }

 private:
  using TBlueCounts = std::array<uint32_t, 256>;
  static_assert(sizeof(TBlueCounts) == MostCountGrowth);

  uint32_t& CountOf(uint8_t red, uint8_t green, uint8_t blue);

  std::vector<std::unique_ptr<TBlueCounts>> FCounts{size_t{256 * 256}};  // By red and green.
  size_t FBlueCountsMade = 0;
};

}  // namespace kiv
