// The pixels that shapes and flood fills cover.

#pragma once

#include <vector>

#include <kiv/pdfcanvas/canvas.h>

namespace kiv::canvas {

// The pixels of a row from Left to Right, both included.
struct TRun {
  int Y = 0;
  int Left = 0;
  int Right = 0;

  auto operator<=>(const TRun&) const = default;
};

// Runs that do not overlap, from the top and from the left.
using TRegion = std::vector<TRun>;

// Each gives only what lies within `limits`.
TRegion FillRegion(const TKivPath& path, bool evenOdd, const TRect& limits);
TRegion StrokeRegion(const TKivPath& path, const TKivPen& pen, const TRect& limits);

// What can be reached from `seed` over pixels of `color` (flSurface) or of any other (flBorder), in runs of
// the greatest length. `limits` must lie within the image.
TRegion FloodedRegion(const TKivCustomImage& image, TPoint seed, TKivColor color, TKivFloodStyle style,
                      const TRect& limits);

// What a brush needs to know of a flood fill from `seed`.
inline TKivFigure FloodFigure(TPoint seed) { return {.Anchor = seed, .Curved = true}; }

}  // namespace kiv::canvas
