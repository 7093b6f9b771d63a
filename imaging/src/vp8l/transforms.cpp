/*
 * Undoes the transforms of a lossless WebP image in place, one row of 32-bit pixels at a time.
 * TTransform::Read picks the class by kind and takes its data from the bits: a tile map for
 * prediction and colour, a palette for indexing, nothing for green. Prediction is the one that
 * carries state between rows, as it needs the row above, so its rows must start at 0 and leave
 * none out.
 */
#include "vp8l/transforms.h"

#include <numeric>
#include <vector>

#include "vp8l/entropydecoder.h"
#include "vp8l/pixels.h"

namespace kiv::vp8l {
namespace {

// Calls `action(tile, from, to)` for the stretches of row `y` that have one value in the map.
template <class TAction>
void ForEachTile(const TTileMap& map, int y, int width, const TAction& action) {
  const std::span<const uint32_t> tiles = map.Tiles.Row(y >> map.Bits);
  for (int column = 0; column < std::ssize(tiles);) {
    const int from = column << map.Bits;
    const uint32_t tile = tiles[column];
    // Equal neighbours are joined, so that the action runs once for a long stretch.
    while (++column < std::ssize(tiles) && tiles[column] == tile) {
    }
    // The last tile may stick out of the image: with 4 bits and a width of 21, the second covers
    // 16 to 32 and is cut to 21.
    action(tile, from, std::min(column << map.Bits, width));
  }
}

template <int Mode>
struct TAddPrediction {
  // Reads row[from - 1], so `from` must be at least 1. `left` carries the finished pixel on,
  // because each prediction builds on restored pixels.
  static void Run(uint32_t* row, const uint32_t* above, int from, int to) {
    uint32_t left = row[from - 1];
    for (int x = from; x < to; ++x) row[x] = left = AddPixels(row[x], Predict<Mode>(left, above + x));
  }
};

class TPredictorTransform final : public TTransform {
 public:
  TPredictorTransform(TTileMap modes, int width)
      : FModes(std::move(modes)), FWidth(width), FAbove(width + 1, OpaqueBlack) {}

  void Undo(int y, uint32_t* row) override {
    // The first pixel is predicted from the one above it, which for row 0 is the opaque black that
    // FAbove starts with.
    row[0] = AddPixels(row[0], FAbove[0]);
    FAbove[FWidth] = row[0];  // What counts as above and to the right of the last pixel.
    if (y == 0) {
      // Without a row above, each pixel is coded as its difference from the left one, so a running
      // sum restores the row.
      std::partial_sum(row, row + FWidth, row, AddPixels);
    } else {
      ForEachTile(FModes, y, FWidth, [&](uint32_t tile, int from, int to) {
        // Column 0 is already restored above, hence the start at 1 or later.
        RunsByMode<TAddPrediction>[GreenOf(tile) & 15](row, FAbove.data(), std::max(from, 1), to);
      });
    }
    // Copied now, because the transforms undone after this one change the same row, while the next
    // prediction needs it as it is here.
    std::copy_n(row, FWidth, FAbove.begin());
  }

 private:
  TTileMap FModes;
  int FWidth;
  std::vector<uint32_t> FAbove;
};

class TColorTransform final : public TTransform {
 public:
  TColorTransform(TTileMap factors, int width) : FFactors(std::move(factors)), FWidth(width) {}

  void Undo(int y, uint32_t* row) override {
    ForEachTile(FFactors, y, FWidth, [row](uint32_t factors, int from, int to) {
      // Narrowing to a byte picks the lowest, the second and the third byte of the tile's pixel.
      const uint8_t greenToRed = factors, greenToBlue = factors >> 8, redToBlue = factors >> 16;
      for (int x = from; x < to; ++x) {
        const uint8_t green = row[x] >> 8;
        const uint8_t red = (row[x] >> 16) + ColorDelta(greenToRed, green);
        // Uses the restored red, so red must come first. Both sums wrap at 256.
        const uint8_t blue = row[x] + ColorDelta(greenToBlue, green) + ColorDelta(redToBlue, red);
        row[x] = (row[x] & 0xFF00FF00) | red << 16 | blue;
      }
    });
  }

 private:
  TTileMap FFactors;
  int FWidth;
};

class TSubtractGreenTransform final : public TTransform {
 public:
  // The width at the time of reading, which may already be narrowed by colour indexing.
  explicit TSubtractGreenTransform(int width) : FWidth(width) {}

  void Undo(int, uint32_t* row) override {
    for (uint32_t& pixel : std::span(row, FWidth)) pixel = AddPixels(pixel, GreenAsRedAndBlue(pixel));
  }

 private:
  int FWidth;
};

class TColorIndexingTransform final : public TTransform {
 public:
  // Each entry is stored as its difference from the one before.
  TColorIndexingTransform(std::span<const uint32_t> differences, int width)
      : FPackingBits(PackingBits(differences.size())), FWidth(width) {
    std::partial_sum(differences.begin(), differences.end(), FPalette.begin(), AddPixels);
  }

  // Goes from right to left, so that no packed pixel is overwritten before its last use.
  void Undo(int, uint32_t* row) override {
    const int packing = FPackingBits;
    const int indexBits = 8 >> packing;
    for (int x = FWidth - 1; x >= 0; --x) {
      // With a packing of 2, a green byte holds four indices of 2 bits: pixel 6 is in packed pixel
      // 1, at shift (6 & 3) * 2 = 4.
      const int shift = (x & ((1 << packing) - 1)) * indexBits;
      row[x] = FPalette[GreenOf(row[x >> packing]) >> shift & ((1 << indexBits) - 1)];
    }
  }

 private:
  // An index has at most 8 bits and so stays inside; entries past the end of the palette remain 0,
  // transparent black.
  std::array<uint32_t, 256> FPalette{};
  int FPackingBits;
  int FWidth;
};

}  // namespace

std::unique_ptr<TTransform> TTransform::Read(TBitReader& bits, TTransformKind kind, int& width, int height) {
  if (kind == tkPredictor)
    return std::make_unique<TPredictorTransform>(ReadTileMap(bits, width, height), width);
  if (kind == tkColor) return std::make_unique<TColorTransform>(ReadTileMap(bits, width, height), width);
  if (kind == tkSubtractGreen) return std::make_unique<TSubtractGreenTransform>(width);

  const TCodedImage palette = ReadSubImage(bits, bits.ReadBits(8) + 1, 1);
  // The transform keeps the full width, while the caller goes on with the packed one: at a packing
  // of 2, 21 pixels are coded as 6.
  const int fullWidth = std::exchange(width, DivRoundUp(width, PackingBits(palette.Width())));
  return std::make_unique<TColorIndexingTransform>(palette.Pixels(), fullWidth);
}

}  // namespace kiv::vp8l
