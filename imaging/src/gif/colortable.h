#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <kiv/image/color.h>

namespace kiv {

// A colour as 0xRRGGBB.
constexpr uint32_t GIFColorOf(TKivColor color) {
  return NarrowChannel(color.Red) << 16 | NarrowChannel(color.Green) << 8 | NarrowChannel(color.Blue);
}

// Up to 256 colours. Indexes that do not exist are -1.
class TGIFColorTable {
 public:
  static constexpr int Capacity = 256;

  TGIFColorTable() { FSlots.fill(-1); }

  // 0 beyond the last entry.
  uint32_t GetColor(int index) const { return FColors[index]; }
  int TransparentIndex() const { return FTransparent; }

  // From 2 to 8.
  int BitsPerPixel() const;

  // The index of the colour, which is added if it is new and the table has fewer than `limit` entries.
  int Add(uint32_t color, int limit);

  // Appends a black entry that no colour maps to. There must be room.
  void AddTransparent() { FTransparent = FCount++; }

  // The first of the entries at the least Euclidean distance. Call it only once the table is complete.
  int Nearest(uint32_t color);

 private:
  struct TCached {
    uint32_t Color = 0;
    int Index = -1;
  };

  size_t SlotOf(uint32_t color) const;
  int Search(uint32_t color) const;

  std::array<uint32_t, Capacity> FColors{};
  int FCount = 0;
  int FTransparent = -1;
  std::array<int16_t, 2 * Capacity> FSlots;  // A hash table of indexes, with linear probing.
  std::vector<uint8_t> FByGreen;             // The indexes of the colours, by ascending green.
  std::array<TCached, 1024> FCache;
};

}  // namespace kiv
