/*
 * Measures a path along its length. The constructor flattens it into Points and, in parallel, the
 * running length at each of them; PlaceAt then finds a distance by binary search and interpolates.
 */
#include <kivsvg/geom.h>

#include <cmath>

namespace kivsvg {

TSVGPathMetrics::TSVGPathMetrics(const TSVGPath& path, double tolerance) {
  TSVGPolyPath flat;
  flat.Flatten(path, TSVGMatrix::Identity(), tolerance);
  const auto add = [&](TSVGPoint point, double distance) {
    Points.push_back(point);
    Lengths.push_back(TotalLength() + distance);
  };
  for (int i = 0; i < flat.Count(); ++i) {
    const TSVGSubPath subPath = flat.SubPath(i);
    // The jump between subpaths counts as no distance, so the running length repeats here.
    add(subPath.Points.front(), 0);
    if (subPath.Points.size() == 1) continue;
    for (size_t edge = 0; edge < subPath.EdgeCount(); ++edge) {
      const TSVGPoint along = subPath.EdgeEnd(edge) - subPath.Points[edge];
      add(subPath.EdgeEnd(edge), std::sqrt(Dot(along, along)));
    }
  }
}

bool TSVGPathMetrics::PlaceAt(double distance, TSVGPoint& point, TSVGPoint& direction) const {
  point = {0, 0};
  direction = {1, 0};
  if (!(TotalLength() > 0 && distance >= 0 && distance <= TotalLength())) return false;

  // The end of the first step that has a length and reaches `distance`.
  const size_t to = std::partition_point(Lengths.begin(), Lengths.end(),
                                         [&](double length) { return length < distance || length == 0; }) -
                    Lengths.begin();
  // Lengths starts with 0, which the search skips, so `to` is at least 1 and the step has a
  // length. With lengths 0, 3, 3, 7 and distance 5, `to` is 3 and the fraction is (5 - 3) / (7 -
  // 3) = 0.5.
  const size_t from = to - 1;
  const double fraction = (distance - Lengths[from]) / (Lengths[to] - Lengths[from]);
  point = Points[from] + (Points[to] - Points[from]) * fraction;
  direction = DirectionBetween(Points[from], Points[to]);
  return true;
}

}  // namespace kivsvg
