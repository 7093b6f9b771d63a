/*
 * Stores all subpaths in one point array, while FSubPaths records where each begins and whether it
 * is closed. A subpath ends where the next one begins, so points can only be appended to the last.
 */
#include <kivsvg/geom.h>

#include <cmath>

#include <kiv/core/format.h>
#include <kivsvg/strings.h>

namespace kivsvg {

void TSVGPolyPath::Clear() {
  FPoints.clear();
  FSubPaths.clear();
}

void TSVGPolyPath::MoveTo(TSVGPoint point) {
  FSubPaths.push_back({FPoints.size(), false});
  FPoints.push_back(point);
}

void TSVGPolyPath::AddPoint(TSVGPoint point) {
  if (FSubPaths.empty()) return MoveTo(point);
  FPoints.push_back(point);
}

// Drops a point equal to the previous one, which AddPoint would keep.
void TSVGPolyPath::LineTo(TSVGPoint point) {
  if (FPoints.empty() || FPoints.back() != point) AddPoint(point);
}

// Only sets a flag. Points added afterwards would still join the closed subpath, so a new one
// needs MoveTo first.
void TSVGPolyPath::Close() {
  if (!FSubPaths.empty()) FSubPaths.back().Closed = true;
}

void TSVGPolyPath::Transform(const TSVGMatrix& matrix) {
  for (TSVGPoint& point : FPoints) point = matrix.Transform(point);
}

TSVGSubPath TSVGPolyPath::SubPath(int subPath) const {
  if (subPath < 0 || subPath >= Count()) throw ESVGError(kiv::Format(SErrSubPathIndexOutOfRange, subPath));
  const TEntry& entry = FSubPaths[subPath];
  // With starts 0 and 4 and six points in all, subpath 0 has points 0 to 3 and subpath 1 has 4 and
  // 5. The span looks into FPoints, so adding points or clearing can invalidate it.
  const size_t end = subPath + 1 < Count() ? FSubPaths[subPath + 1].First : FPoints.size();
  return {std::span(FPoints).subspan(entry.First, end - entry.First), entry.Closed};
}

TSVGPoint TSVGPolyPath::GetPoint(int subPath, int index) const {
  const auto points = SubPath(subPath).Points;
  if (index < 0 || index >= std::ssize(points)) throw ESVGError(kiv::Format(SErrPointIndexOutOfRange, index));
  return points[index];
}

TSVGRect TSVGPolyPath::Bounds() const {
  TSVGRect bounds;
  for (const TSVGPoint point : FPoints) bounds.Include(point);
  return bounds;
}

std::string TSVGPolyPath::AsText() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    const TSVGSubPath subPath = SubPath(i);
    for (const TSVGPoint point : subPath.Points) text += point.ToString() + ' ';
    // Removes the space after the last point; MoveTo gives every subpath at least one.
    text.pop_back();
    text += subPath.Closed ? " close\n" : "\n";
  }
  return text;
}

bool UnitDirection(TSVGPoint a, TSVGPoint b, TSVGPoint& direction, double& length) {
  direction = b - a;
  length = std::sqrt(Dot(direction, direction));
  // Written so that a NaN length also counts as none. `direction` then holds the plain difference,
  // not a unit vector, so callers must heed the result or the zero length.
  if (!(length > 0)) {
    length = 0;
    return false;
  }
  direction = {direction.X / length, direction.Y / length};
  return true;
}

TSVGPoint DirectionBetween(TSVGPoint a, TSVGPoint b) {
  TSVGPoint direction;
  double length = 0;
  return UnitDirection(a, b, direction, length) ? direction : TSVGPoint{};
}

}  // namespace kivsvg
