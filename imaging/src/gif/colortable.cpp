/*
 * Maps colours to the indexes of a table of at most 256 entries. Add fills FColors and, beside it,
 * a hash table for exact matches and a list sorted by green; Nearest tries its cache, then the
 * hash table, then a search of the list. Add does not clear the cache, so an answer given before
 * the last Add could be out of date.
 */
#include "gif/colortable.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kiv {
namespace {

constexpr uint32_t GIFHashOf(uint32_t color) { return color ^ color >> 9 ^ color >> 17; }

constexpr int Channel(uint32_t color, int shift) { return static_cast<int>(color >> shift & 0xFF); }
constexpr int Green(uint32_t color) { return Channel(color, 8); }

constexpr int SquaredDifference(uint32_t a, uint32_t b, int shift) {
  const int difference = Channel(a, shift) - Channel(b, shift);
  return difference * difference;
}

}  // namespace

int TGIFColorTable::BitsPerPixel() const {
  // At least 2 bits, even for two colours; 5 entries give the width of 4, which is 3 bits.
  return static_cast<int>(std::bit_width(std::max(FCount, 4) - 1u));
}

// Gives the slot that holds the colour, or the free one where it belongs. The probing ends because
// at most 256 entries share 512 slots.
size_t TGIFColorTable::SlotOf(uint32_t color) const {
  size_t slot = GIFHashOf(color) % FSlots.size();
  while (FSlots[slot] >= 0 && FColors[FSlots[slot]] != color) slot = (slot + 1) % FSlots.size();
  return slot;
}

int TGIFColorTable::Add(uint32_t color, int limit) {
  int16_t& index = FSlots[SlotOf(color)];
  if (index < 0 && FCount < std::min(limit, Capacity)) {
    index = static_cast<int16_t>(FCount++);
    FColors[index] = color;
    const auto place =
        std::ranges::upper_bound(FByGreen, Green(color), {}, [&](int i) { return Green(FColors[i]); });
    FByGreen.insert(place, static_cast<uint8_t>(index));
  }
  return index;
}

int TGIFColorTable::Nearest(uint32_t color) {
  TCached& cached = FCache[GIFHashOf(color) % FCache.size()];
  if (cached.Index < 0 || cached.Color != color) {
    const int exact = FSlots[SlotOf(color)];
    cached = {color, exact >= 0 ? exact : Search(color)};
  }
  return cached.Index;
}

// Goes outwards from the colour's green, each way until green alone is further off than the best so far.
int TGIFColorTable::Search(uint32_t color) const {
  int best = std::numeric_limits<int>::max();  // The distance above the index, so that ties go to the first.
  const auto scan = [&](auto entry, auto end) {
    for (; entry != end; ++entry) {
      const uint32_t other = FColors[*entry];
      const int green = SquaredDifference(color, other, 8);
      if (green * Capacity > best) return;
      const int distance = green + SquaredDifference(color, other, 16) + SquaredDifference(color, other, 0);
      // Distance 10 at index 3 packs to 2563 and at index 7 to 2567, so the lower index wins; the
      // remainder by 256 gives it back.
      best = std::min(best, distance * Capacity + *entry);
    }
  };
  const auto middle =
      std::ranges::lower_bound(FByGreen, Green(color), {}, [&](int i) { return Green(FColors[i]); });
  scan(middle, FByGreen.end());
  // The reverse iterator starts at the entry just before middle, so the two scans share none.
  scan(std::reverse_iterator(middle), FByGreen.rend());
  return FByGreen.empty() ? -1 : best % Capacity;
}

}  // namespace kiv
