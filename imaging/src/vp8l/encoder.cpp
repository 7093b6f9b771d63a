// The encoder's choices are fixed. An image of up to 256 colours gets a sorted palette. Any other has green
// subtracted, and then each tile of 16 by 16 pixels gets the predictor that leaves the smallest residuals.

#include <kiv/imaging/kivwebpvp8l.h>

#include <limits>
#include <numeric>

#include "vp8l/entropyencoder.h"
#include "vp8l/format.h"
#include "vp8l/pixels.h"
#include "webp/pixelrows.h"

namespace kiv {
namespace {

using namespace vp8l;

constexpr size_t MaxPaletteSize = 256;
constexpr int TileBits = 4;
constexpr int TileSide = 1 << TileBits;

struct TPicture {
  TWebPPixels Pixels;
  int Width;
  int Height;

  uint32_t* Row(int y) { return &Pixels[static_cast<size_t>(y) * Width]; }
  const uint32_t* Row(int y) const { return &Pixels[static_cast<size_t>(y) * Width]; }
};

TPicture BlankPicture(int width, int height) {
  return {TWebPPixels(static_cast<size_t>(width) * height, OpaqueBlack), width, height};
}

void BeginTransform(TBitWriter& bits, TTransformKind kind) {
  bits.WriteBits(1, 1);
  bits.WriteBits(kind, 2);
}

// The colours in ascending order; none if they are too many.
TWebPPixels FindPalette(const TWebPPixels& pixels) {
  TWebPPixels palette{pixels[0]};
  for (size_t i = 1; i < pixels.size(); ++i) {
    if (pixels[i] == pixels[i - 1]) continue;
    const auto place = std::ranges::lower_bound(palette, pixels[i]);
    if (place != palette.end() && *place == pixels[i]) continue;
    if (palette.size() == MaxPaletteSize) return {};
    palette.insert(place, pixels[i]);
  }
  return palette;
}

// Each of these writes a transform, and returns what is left to code.
TPicture ApplyPalette(TBitWriter& bits, const TPicture& picture, const TWebPPixels& palette) {
  TWebPPixels differences(palette.size());
  std::adjacent_difference(palette.begin(), palette.end(), differences.begin(), SubPixels);
  BeginTransform(bits, tkColorIndexing);
  bits.WriteBits(static_cast<uint32_t>(palette.size() - 1), 8);
  WriteImage(bits, differences, static_cast<int>(palette.size()), false);

  const int packing = PackingBits(palette.size());
  TPicture packed = BlankPicture(DivRoundUp(picture.Width, packing), picture.Height);
  uint32_t index = 0;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      const uint32_t pixel = picture.Row(y)[x];
      if (pixel != palette[index])
        index = static_cast<uint32_t>(std::ranges::lower_bound(palette, pixel) - palette.begin());
      packed.Row(y)[x >> packing] |= index << (8 + (x & ((1 << packing) - 1)) * (8 >> packing));
    }
  }
  return packed;
}

TPicture ApplySubtractGreen(TBitWriter& bits, TPicture picture) {
  BeginTransform(bits, tkSubtractGreen);
  for (uint32_t& pixel : picture.Pixels) pixel = SubPixels(pixel, GreenAsRedAndBlue(pixel));
  return picture;
}

template <int Mode>
struct TSubtractPrediction {
  static void Run(const uint32_t* row, const uint32_t* above, int count, uint32_t* __restrict residuals) {
    for (int x = 0; x < count; ++x) residuals[x] = SubPixels(row[x], Predict<Mode>(row[x - 1], above + x));
  }
};

// The sum of the channels' magnitudes, as signed bytes.
uint32_t ResidualCost(const std::array<uint32_t, TileSide>& residuals) {
  uint16_t cost = 0;
  for (const std::byte channel : std::as_bytes(std::span(residuals))) {
    const auto value = static_cast<uint8_t>(channel);
    cost += std::min<uint8_t>(value, -value);
  }
  return cost;
}

// The part of a tile that depends on its mode: all but the picture's first row and first column.
class TTile {
 public:
  TTile(const TPicture& picture, int column, int row)
      : FPicture(picture),
        FLeft(std::max(column * TileSide, 1)),
        FTop(std::max(row * TileSide, 1)),
        FRight(std::min((column + 1) * TileSide, picture.Width)),
        FBottom(std::min((row + 1) * TileSide, picture.Height)) {}

  int BestMode() const {
    int bestMode = 0;
    uint32_t bestCost = std::numeric_limits<uint32_t>::max();
    std::array<uint32_t, TileSide> residuals{};
    for (int mode = 0; mode < PredictorCount; ++mode) {
      uint32_t cost = 0;
      for (int y = FTop; y < FBottom && cost < bestCost; ++y) {
        SubtractRow(mode, y, residuals.data());
        cost += ResidualCost(residuals);
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestMode = mode;
      }
    }
    return bestMode;
  }

  void StoreResiduals(int mode, TPicture& residuals) const {
    for (int y = FTop; y < FBottom; ++y) SubtractRow(mode, y, residuals.Row(y) + FLeft);
  }

 private:
  void SubtractRow(int mode, int y, uint32_t* residuals) const {
    RunsByMode<TSubtractPrediction>[mode](FPicture.Row(y) + FLeft, FPicture.Row(y - 1) + FLeft,
                                          FRight - FLeft, residuals);
  }

  const TPicture& FPicture;
  int FLeft;
  int FTop;
  int FRight;
  int FBottom;
};

TPicture ApplyPredictors(TBitWriter& bits, const TPicture& picture) {
  TPicture residuals = BlankPicture(picture.Width, picture.Height);
  std::adjacent_difference(picture.Row(0), picture.Row(0) + picture.Width, residuals.Row(0), SubPixels);
  for (int y = 0; y < picture.Height; ++y) {
    *residuals.Row(y) = SubPixels(*picture.Row(y), y == 0 ? OpaqueBlack : *picture.Row(y - 1));
  }

  TPicture modes = BlankPicture(DivRoundUp(picture.Width, TileBits), DivRoundUp(picture.Height, TileBits));
  for (int row = 0; row < modes.Height; ++row) {
    for (int column = 0; column < modes.Width; ++column) {
      const TTile tile(picture, column, row);
      const int mode = tile.BestMode();
      tile.StoreResiduals(mode, residuals);
      modes.Row(row)[column] |= mode << 8;
    }
  }
  BeginTransform(bits, tkPredictor);
  bits.WriteBits(TileBits - 2, 3);
  WriteImage(bits, modes.Pixels, modes.Width, false);
  return residuals;
}

}  // namespace

TBytes VP8LEncode(TWebPPixels pixels, int width, int height) {
  CheckSides(width, height);
  CheckPixelCount(pixels.size(), width, height);
  TBitWriter bits;
  bits.WriteBits(Signature, 8);
  bits.WriteBits(width - 1, SideBits);
  bits.WriteBits(height - 1, SideBits);
  bits.WriteBits(std::ranges::any_of(pixels, [](uint32_t pixel) { return pixel < OpaqueBlack; }), 1);
  bits.WriteBits(0, 3);  // The version.

  const TWebPPixels palette = FindPalette(pixels);
  TPicture picture{std::move(pixels), width, height};
  if (palette.empty()) {
    picture = ApplyPredictors(bits, ApplySubtractGreen(bits, std::move(picture)));
  } else {
    picture = ApplyPalette(bits, picture, palette);
  }
  bits.WriteBits(0, 1);  // No further transform.
  WriteImage(bits, picture.Pixels, picture.Width, true);
  return std::move(bits).Flush();
}

}  // namespace kiv
