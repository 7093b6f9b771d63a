#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <kiv/imaging/kivwebpvp8l.h>

#include "vp8l/bitreader.h"

namespace kiv::vp8l {

// The pixels of an entropy-coded image, in memory of their own or in memory that they borrow. Their own is
// not touched until they are decoded, so a stream that breaks off early costs little.
class TCodedImage {
 public:
  TCodedImage() = default;
  TCodedImage(int width, int height)
      : FWidth(width),
        FCount(static_cast<size_t>(width) * height),
        FOwned(std::make_unique_for_overwrite<uint32_t[]>(FCount)),
        FPixels(FOwned.get()) {}
  TCodedImage(int width, int height, std::span<uint32_t> borrowed)
      : FWidth(width), FCount(static_cast<size_t>(width) * height), FPixels(borrowed.data()) {}

  size_t Width() const { return FWidth; }
  std::span<uint32_t> Pixels() const { return {FPixels, FCount}; }
  std::span<uint32_t> Row(size_t y) const { return Pixels().subspan(y * FWidth, FWidth); }

 private:
  size_t FWidth = 0;
  size_t FCount = 0;
  std::unique_ptr<uint32_t[]> FOwned;
  uint32_t* FPixels = nullptr;
};

// An image with one pixel for each square tile of another.
struct TTileMap {
  int Bits = 0;  // The side of a tile is 2 to this power.
  TCodedImage Tiles;
};

// These raise EWebPError. Only the main image may have several groups of prefix codes.
// The main image takes its memory from `storage` where that is given.
TCodedImage ReadMainImage(TBitReader& bits, int width, int height, const TWebPStorage& storage = {});
TCodedImage ReadSubImage(TBitReader& bits, int width, int height);

// Reads the tile size, and the map for an image of `width` by `height`.
TTileMap ReadTileMap(TBitReader& bits, int width, int height);

}  // namespace kiv::vp8l
