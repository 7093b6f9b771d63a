#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <kiv/core/bytes.h>

namespace kiv::heif {

// Whether the item's properties in the file turn or mirror its pixels ("irot" other than 0 degrees, or
// "imir"), as libheif does when it applies the transformations. False for a file that cannot be followed.
bool TurnsItem(TByteSpan file, uint32_t item);

// What a grid item says of itself: its size, which libheif makes a picture of before it decodes the tiles,
// whatever the item's "ispe" says, and the tiles that fill it, row by row, from its "dimg" references.
struct TGrid {
  struct TTile {
    uint32_t Item = 0;
    uint32_t Width = 0;  // As its "ispe" states them.
    uint32_t Height = 0;
  };

  int Rows = 0;
  int Columns = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::vector<TTile> Tiles;

  // Two sides of 32 bits multiply within 64 bits, but not always within a signed count; such a grid is past
  // every budget.
  int64_t Pixels() const;
};

// Empty for an item that is no grid, or a file that cannot be followed.
std::optional<TGrid> GridOf(TByteSpan file, uint32_t item);

}  // namespace kiv::heif
