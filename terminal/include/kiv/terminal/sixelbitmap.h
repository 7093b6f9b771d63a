// An RGB drawing surface, and its conversion to sixel graphics.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <kiv/terminal/errors.h>

namespace kiv {

inline constexpr int MinSixelColors = 2;
inline constexpr int MaxSixelColors = 1024;
inline constexpr int64_t MaxSixelPixels = INT32_MAX;

struct TSixelColor {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;

  bool operator==(const TSixelColor&) const = default;
};

constexpr TSixelColor SixelColor(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }
constexpr bool SameColor(TSixelColor a, TSixelColor b) { return a == b; }

// `a` for a factor up to 0, `b` from 1 on, and a mixture between.
TSixelColor SixelBlend(TSixelColor a, TSixelColor b, double factor);

using TSixelPalette = std::vector<TSixelColor>;
using TIndexArray = std::vector<int16_t>;  // One for each pixel; -1 is transparent.

enum TSixelPaletteMode : uint8_t { spmAdaptive, spmFixed };

// Drawing is clipped to the bitmap, and coordinates count from 0. Threads may share one that none changes.
class TSixelBitmap {
 public:
  TSixelBitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Makes every pixel black. Raises ESixel for a negative size, or more than MaxSixelPixels.
  void SetSize(int width, int height);

  // Row after row.
  std::span<const TSixelColor> Pixels() const { return FPixels; }

  // Black outside the bitmap.
  TSixelColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TSixelColor color) { Plot(x, y, color); }
  void BlendPixel(int x, int y, TSixelColor color, double opacity);
  void Clear(TSixelColor color);

  // End points and corners are included.
  void HLine(int x1, int x2, int y, TSixelColor color);
  void FillRect(int x1, int y1, int x2, int y2, TSixelColor color);
  void Line(int x1, int y1, int x2, int y2, TSixelColor color);
  void Circle(int cx, int cy, int radius, TSixelColor color);
  void FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, TSixelColor color);

  // With a smooth edge. Draws nothing if an argument is not finite.
  void FillCircle(double cx, double cy, double radius, TSixelColor color);

  // The size of the palette, kept between MinSixelColors and MaxSixelColors.
  int MaxColors() const { return FMaxColors; }
  void SetMaxColors(int count);

  TSixelPaletteMode PaletteMode = spmAdaptive;
  bool Dither = false;
  bool UseTransparent = false;  // Pixels of TransparentColor are not drawn.
  TSixelColor TransparentColor;

  bool IsTransparent(TSixelColor color) const { return UseTransparent && color == TransparentColor; }

  // One device control string; empty if there are no pixels.
  std::string ToSixel() const;

  // Shows the picture at the cursor, or at a cell (counted from 1) without moving the cursor.
  void Draw() const;
  void DrawAt(int x, int y) const;

 private:
  bool Contains(int64_t x, int64_t y) const { return x >= 0 && x < FWidth && y >= 0 && y < FHeight; }
  void Plot(int64_t x, int64_t y, TSixelColor color) {
    if (Contains(x, y)) FPixels[y * FWidth + x] = color;
  }

  int FWidth = 0;
  int FHeight = 0;
  int FMaxColors = 256;
  std::vector<TSixelColor> FPixels;
};

// The largest colour cube that fits and then greys; below 8 colours, only greys. `count` is clamped like
// MaxColors.
TSixelPalette BuildFixedPalette(int count);

// At most `count` colours, and at least one, by median cut.
TSixelPalette BuildAdaptivePalette(const TSixelBitmap& bitmap, int count);

// The index of the first entry at the smallest weighted distance.
int NearestColor(std::span<const TSixelColor> palette, int red, int green, int blue);

// Colours that differ only in the low two bits of each channel share the index of the first of them. Raises
// ESixel unless the palette has 1 to MaxSixelColors entries.
TIndexArray MapPixels(const TSixelBitmap& bitmap, std::span<const TSixelColor> palette);

// A channel as the percentage that colour definitions carry.
constexpr int Percent(uint8_t value) { return (value * 100 + 127) / 255; }

}  // namespace kiv
