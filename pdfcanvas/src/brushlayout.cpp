/*
 * Turns a hatch style into sets of parallel lines, phased from the figure's anchor or from the
 * canvas origin; a style without a hatch gives none.
 */
#include "brushlayout.h"

#include <algorithm>

namespace kiv::canvas {

std::vector<THatchLines> HatchOf(TKivBrushStyle style, const TKivFigure& figure,
                                 const TKivCanvasSettings& settings) {
  const bool followsShape =
      settings.HatchOrigin == hoShape || (settings.HatchOrigin == hoAutomatic && !figure.Curved);
  const int64_t x = followsShape ? figure.Anchor.X : 0;
  const int64_t y = followsShape ? figure.Anchor.Y : 0;
  // Users of the lines step by the spacing and take remainders of it, so it must stay above zero.
  const int spacing = std::max(settings.HatchSpacing, 1);

  std::vector<THatchLines> hatch;
  if (style == bsHorizontal || style == bsCross) hatch.push_back({0, 1, y, spacing});
  if (style == bsVertical || style == bsCross) hatch.push_back({1, 0, x, spacing});
  if (style == bsForwardDiagonal || style == bsDiagonalCross) hatch.push_back({1, -1, x - y, spacing});
  // An anchor of (10, 20) gives offset 29, so one line runs through (9, 20) and (10, 19).
  if (style == bsBackwardDiagonal || style == bsDiagonalCross) hatch.push_back({1, 1, x + y - 1, spacing});
  return hatch;
}

}  // namespace kiv::canvas
