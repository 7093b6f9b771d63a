// The encoder's choices are fixed. An image of up to 256 colours gets a sorted palette. Any other has green
// subtracted, and then each tile of 16 by 16 pixels gets the predictor that leaves the smallest residuals.

#include <kiv/imaging/kivwebpvp8l.h>

#include <limits>
#include <numeric>

#include "vp8l/encoder.h"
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
  int Width = 0;
  int Height = 0;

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

// Whether a pixel is less than opaque, and the colours in ascending order; none if they are too many.
struct TSurvey {
  bool AnyTransparent = false;
  TWebPPixels Palette;
};

TSurvey Survey(const TVP8LRowSource& rows, int width, int height) {
  TSurvey survey;
  TWebPPixels row(width);
  bool paletteFits = true;
  for (int y = 0; y < height; ++y) {
    rows(y, row);
    survey.AnyTransparent |= std::ranges::any_of(row, [](uint32_t pixel) { return pixel < OpaqueBlack; });
    TWebPPixels& palette = survey.Palette;
    for (size_t x = 0; x < row.size() && paletteFits; ++x) {
      if (!palette.empty() && (row[x] == palette.back() || (x > 0 && row[x] == row[x - 1]))) continue;
      const auto place = std::ranges::lower_bound(palette, row[x]);
      if (place != palette.end() && *place == row[x]) continue;
      if (palette.size() == MaxPaletteSize) paletteFits = false;
      palette.insert(place, row[x]);
    }
  }
  if (!paletteFits) survey.Palette.clear();
  return survey;
}

// Each of these writes a transform, and returns what is left to code.
TPicture ApplyPalette(TBitWriter& bits, const TVP8LRowSource& rows, int width, int height,
                      const TWebPPixels& palette) {
  TWebPPixels differences(palette.size());
  std::adjacent_difference(palette.begin(), palette.end(), differences.begin(), SubPixels);
  BeginTransform(bits, tkColorIndexing);
  bits.WriteBits(static_cast<uint32_t>(palette.size() - 1), 8);
  WriteImage(bits, differences, static_cast<int>(palette.size()), false);

  const int packing = PackingBits(palette.size());
  TPicture packed = BlankPicture(DivRoundUp(width, packing), height);
  TWebPPixels row(width);
  uint32_t index = 0;
  for (int y = 0; y < height; ++y) {
    rows(y, row);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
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

  // Leaves the residuals of row `y` of the tile in `residuals`, at the tile's columns.
  void SubtractRow(int mode, int y, uint32_t* residuals) const {
    RunsByMode<TSubtractPrediction>[mode](FPicture.Row(y) + FLeft, FPicture.Row(y - 1) + FLeft,
                                          FRight - FLeft, residuals);
  }

  int Left() const { return FLeft; }

 private:
  const TPicture& FPicture;
  int FLeft;
  int FTop;
  int FRight;
  int FBottom;
};

// Turns the picture into its residuals in place. A residual needs the pixels to its left and in the row
// above, so the rows go from the bottom, each made aside and then stored; a band of tiles chooses its modes
// before any of its rows changes.
TPicture ApplyPredictors(TBitWriter& bits, TPicture picture) {
  TPicture modes = BlankPicture(DivRoundUp(picture.Width, TileBits), DivRoundUp(picture.Height, TileBits));
  TWebPPixels residuals(picture.Width);
  for (int band = modes.Height - 1; band >= 0; --band) {
    std::vector<int> bandModes(modes.Width);
    for (int column = 0; column < modes.Width; ++column) {
      bandModes[column] = TTile(picture, column, band).BestMode();
      modes.Row(band)[column] |= bandModes[column] << 8;
    }
    for (int y = std::min((band + 1) * TileSide, picture.Height) - 1; y >= std::max(band * TileSide, 1);
         --y) {
      residuals[0] = SubPixels(*picture.Row(y), *picture.Row(y - 1));
      for (int column = 0; column < modes.Width; ++column) {
        const TTile tile(picture, column, band);
        tile.SubtractRow(bandModes[column], y, residuals.data() + tile.Left());
      }
      std::ranges::copy(residuals, picture.Row(y));
    }
  }
  std::adjacent_difference(picture.Row(0), picture.Row(0) + picture.Width, residuals.begin(), SubPixels);
  residuals[0] = SubPixels(*picture.Row(0), OpaqueBlack);
  std::ranges::copy(residuals, picture.Row(0));

  BeginTransform(bits, tkPredictor);
  bits.WriteBits(TileBits - 2, 3);
  WriteImage(bits, modes.Pixels, modes.Width, false);
  return picture;
}

TBytes Encode(const TVP8LRowSource& rows, int width, int height, const std::function<TWebPPixels()>& take) {
  CheckSides(width, height);
  const TSurvey survey = Survey(rows, width, height);
  TBitWriter bits;
  bits.WriteBits(Signature, 8);
  bits.WriteBits(width - 1, SideBits);
  bits.WriteBits(height - 1, SideBits);
  bits.WriteBits(survey.AnyTransparent, 1);
  bits.WriteBits(0, 3);  // The version.

  TPicture picture;
  if (survey.Palette.empty()) {
    picture = ApplyPredictors(bits, ApplySubtractGreen(bits, {take(), width, height}));
  } else {
    picture = ApplyPalette(bits, rows, width, height, survey.Palette);
  }
  bits.WriteBits(0, 1);  // No further transform.
  WriteImage(bits, picture.Pixels, picture.Width, true);
  return std::move(bits).Flush();
}

}  // namespace

TBytes VP8LEncode(TWebPPixels pixels, int width, int height) {
  CheckSides(width, height);
  CheckPixelCount(pixels.size(), width, height);
  const auto rows = [&](int y, std::span<uint32_t> row) {
    std::ranges::copy_n(&pixels[static_cast<size_t>(y) * width], width, row.begin());
  };
  return Encode(rows, width, height, [&] { return std::move(pixels); });
}

TBytes VP8LEncodeRows(const TVP8LRowSource& rows, int width, int height) {
  CheckSides(width, height);
  return Encode(rows, width, height, [&] {
    TWebPPixels pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      rows(y, std::span(pixels).subspan(static_cast<size_t>(y) * width, width));
    return pixels;
  });
}

}  // namespace kiv
