// Where the lines of hatches and the tiles of image brushes lie.

#pragma once

#include <cstdint>
#include <vector>

#include <kiv/pdfcanvas/canvas.h>

namespace kiv::canvas {

// The parallel lines on which A x + B y - Offset is a multiple of Spacing.
struct THatchLines {
  int A = 0;
  int B = 0;
  int64_t Offset = 0;
  int64_t Spacing = 1;

  int64_t Level(int x, int y) const { return int64_t{A} * x + int64_t{B} * y - Offset; }
};

// Two sets of lines for a cross, one for another hatch.
std::vector<THatchLines> HatchOf(TKivBrushStyle style, const TKivFigure& figure,
                                 const TKivCanvasSettings& settings);

inline TPoint TileOrigin(const TKivFigure& figure, const TKivCanvasSettings& settings) {
  return settings.BrushImageFollowsShape ? figure.Anchor : TPoint{};
}

inline bool DrawsNothing(const TKivBrush& brush) {
  return brush.Style == bsClear || (brush.Style == bsImage && (!brush.Image || brush.Image->IsEmpty()));
}

inline bool PatternCovers(const TKivBrush& brush, int x, int y) {
  return brush.Pattern[y % BrushPatternSize] >> (BrushPatternSize - 1 - x % BrushPatternSize) & 1;
}

}  // namespace kiv::canvas
