/*
 * Turns the basic shapes into moves, lines and cubics at the end of a path, which keeps what it
 * already holds. Curved shapes go round through QuarterTo, which starts at the current point, so
 * each call relies on the one before it having ended in the right place.
 */
#include <kivsvg/path.h>

namespace kivsvg {
namespace {

// A quarter of an ellipse, whose tangents at both ends meet in `corner`.
void QuarterTo(TSVGPath& path, TSVGPoint corner, TSVGPoint end) {
  // About 0.5523, which puts the middle of the cubic exactly on the ellipse. For a radius of 10
  // the control points lie 5.523 from the ends.
  constexpr double Handle = 4 * (std::numbers::sqrt2 - 1) / 3;
  const TSVGPoint start = path.CurrentPoint();
  path.CubicTo(start + (corner - start) * Handle, end + (corner - end) * Handle, end);
}

}  // namespace

void TSVGPathHelper::AddRect(TSVGPath& path, double x, double y, double width, double height, double rx,
                             double ry) {
  if (width <= 0 || height <= 0) return;
  // A negative radius means that it is not given and takes the value of the other: -1 and 5 become
  // 5 and 5. If both are negative they stay so, and the corners are square.
  if (rx < 0) rx = ry;
  if (ry < 0) ry = rx;
  rx = std::min(rx, width / 2);
  ry = std::min(ry, height / 2);
  const double right = x + width;
  const double bottom = y + height;
  if (rx <= 0 || ry <= 0) {
    const TSVGPoint corners[] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    AddPolygon(path, corners, true);
    return;
  }
  path.MoveTo(x + rx, y);
  path.LineTo(right - rx, y);
  QuarterTo(path, {right, y}, {right, y + ry});
  path.LineTo(right, bottom - ry);
  QuarterTo(path, {right, bottom}, {right - rx, bottom});
  path.LineTo(x + rx, bottom);
  QuarterTo(path, {x, bottom}, {x, bottom - ry});
  path.LineTo(x, y + ry);
  QuarterTo(path, {x, y}, {x + rx, y});
  path.Close();
}

void TSVGPathHelper::AddCircle(TSVGPath& path, double cx, double cy, double r) {
  AddEllipse(path, cx, cy, r, r);
}

void TSVGPathHelper::AddEllipse(TSVGPath& path, double cx, double cy, double rx, double ry) {
  if (rx <= 0 || ry <= 0) return;
  path.MoveTo(cx + rx, cy);
  QuarterTo(path, {cx + rx, cy + ry}, {cx, cy + ry});
  QuarterTo(path, {cx - rx, cy + ry}, {cx - rx, cy});
  QuarterTo(path, {cx - rx, cy - ry}, {cx, cy - ry});
  QuarterTo(path, {cx + rx, cy - ry}, {cx + rx, cy});
  path.Close();
}

void TSVGPathHelper::AddLine(TSVGPath& path, double x1, double y1, double x2, double y2) {
  path.MoveTo(x1, y1);
  path.LineTo(x2, y2);
}

// A single point gives a move without a line.
void TSVGPathHelper::AddPolygon(TSVGPath& path, std::span<const TSVGPoint> points, bool closed) {
  if (points.empty()) return;
  path.MoveTo(points.front());
  for (const TSVGPoint point : points.subspan(1)) path.LineTo(point);
  if (closed) path.Close();
}

}  // namespace kivsvg
