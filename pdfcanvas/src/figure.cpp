/*
 * Builds rectangles and elliptical arcs as path segments, with y growing downwards.
 */
#include <kiv/pdfcanvas/figure.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <kiv/core/arithmetic.h>

namespace kiv {

// A margin of 0.5 takes in whole pixels whose centres lie on integers: the box from 3 to 3 becomes
// 2.5 to 3.5.
void TKivPath::AddRect(const TRect& rect, double margin) {
  MoveTo({rect.Left - margin, rect.Top - margin});
  LineTo({rect.Right + margin, rect.Top - margin});
  LineTo({rect.Right + margin, rect.Bottom + margin});
  LineTo({rect.Left - margin, rect.Bottom + margin});
  Close();
}

void TKivPath::AddArc(const TKivEllipse& ellipse, double start, double sweep) {
  // The small margin keeps rounding errors from splitting a quarter turn.
  const int curves = std::max(1, Ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9));
  // Handle length for a unit circle, about 0.5523 for a quarter turn. A negative sweep makes it
  // negative, which turns the curves the other way.
  const double handle = 4.0 / 3 * std::tan(sweep / curves / 4);
  const auto at = [&](double x, double y) {
    return TKivPathPoint{ellipse.Center.X + ellipse.RadiusX * x, ellipse.Center.Y - ellipse.RadiusY * y};
  };

  double x1 = std::cos(start);
  double y1 = std::sin(start);
  // A path already begun is joined to the arc by a straight line.
  Segments.push_back({IsEmpty() ? skMove : skLine, at(x1, y1)});
  for (int i = 1; i <= curves; ++i) {
    const double angle = start + sweep * i / curves;
    const double x2 = std::cos(angle);
    const double y2 = std::sin(angle);
    CurveTo(at(x1 - handle * y1, y1 + handle * x1), at(x2 + handle * y2, y2 - handle * x2), at(x2, y2));
    x1 = x2;
    y1 = y2;
  }
}

}  // namespace kiv
