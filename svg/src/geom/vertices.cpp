/*
 * Lists the vertices of a path with the directions in which it arrives and leaves, from which
 * AutoAngle derives an angle in degrees.
 */
#include <kivsvg/geom.h>

#include <cmath>

namespace kivsvg {

double TSVGPathVertex::AutoAngle() const {
  constexpr double Epsilon = 1e-12;
  // The sum of two unit vectors bisects them: (1,0) and (0,1) give 45 degrees. If they cancel out,
  // as on a full reversal, the outgoing direction decides, then the incoming one.
  for (const TSVGPoint v : {InDirection + OutDirection, OutDirection, InDirection}) {
    if (std::abs(v.X) >= Epsilon || std::abs(v.Y) >= Epsilon) return std::atan2(v.Y, v.X) / RadiansPerDegree;
  }
  return 0;
}

TSVGPathVertexArray SVGPathVertices(const TSVGPath& path) {
  TSVGPathVertexArray vertices;
  TSVGPoint start;
  TSVGPoint current;

  // A segment that leaves the current point towards `ahead` and arrives at `end` from `behind`.
  const auto add = [&](TSVGPoint ahead, TSVGPoint behind, TSVGPoint end) {
    // Completes the previous vertex, so a move must have come first. `current` changes last
    // because this direction starts from it.
    vertices.back().OutDirection = DirectionBetween(current, ahead);
    vertices.push_back({.Position = end, .InDirection = DirectionBetween(behind, end)});
    current = end;
  };
  for (const auto& [kind, p] : path.Segments()) {
    if (kind == skMoveTo) {
      start = current = p[0];
      vertices.push_back({.Position = start});
    } else if (kind == skLineTo) {
      add(p[0], current, p[0]);
    } else if (kind == skCubicTo) {
      add(p[0] != current ? p[0] : p[1] != current ? p[1] : p[2], p[1] != p[2] ? p[1] : current, p[2]);
    } else if (current != start) {
      add(start, current, start);
    }
  }

  if (!vertices.empty()) {
    vertices.front().Kind = vkStart;
    vertices.back().Kind = vkEnd;
  }
  return vertices;
}

}  // namespace kivsvg
