// A cubic is halved until its control points lie within the tolerance of where a straight line has them.

#include <kivsvg/geom.h>

#include <kivsvg/limits.h>

namespace kivsvg {
namespace {

constexpr int MaxHalvings = 16;
// Two halvings give at most 4 lines per cubic, where MaxHalvings allows 65536.
constexpr int HalvingsOverBudget = 2;

struct TCubicFlattener {
  TSVGPolyPath& Target;
  double Limit;

  // `u` and `v` are three times the offsets of p1 and p2 from the points at one and two thirds of
  // the chord. For (0,0) (1,1) (2,1) (3,0) both are (0,3), so the sum is 9. The curve strays
  // sqrt(9) / 4 = 0.75 from its chord, which is why the limit is 16 times the squared tolerance.
  bool IsBent(TSVGPoint p0, TSVGPoint p1, TSVGPoint p2, TSVGPoint p3) const {
    const TSVGPoint u = p1 * 3 - p0 * 2 - p3;
    const TSVGPoint v = p2 * 3 - p0 - p3 * 2;
    return std::max(u.X * u.X, v.X * v.X) + std::max(u.Y * u.Y, v.Y * v.Y) > Limit;
  }

  // Expects p0 to be the target's last point already; only end points are written.
  void Add(TSVGPoint p0, TSVGPoint p1, TSVGPoint p2, TSVGPoint p3, int halvings) const {
    if (halvings == 0 || !IsBent(p0, p1, p2, p3)) return Target.LineTo(p3);
    const TSVGPoint p01 = (p0 + p1) * 0.5, p12 = (p1 + p2) * 0.5, p23 = (p2 + p3) * 0.5;
    const TSVGPoint p012 = (p01 + p12) * 0.5, p123 = (p12 + p23) * 0.5;
    const TSVGPoint middle = (p012 + p123) * 0.5;
    Add(p0, p01, p012, middle, halvings - 1);
    Add(middle, p123, p23, p3, halvings - 1);
  }
};

}  // namespace

void TSVGPolyPath::Flatten(const TSVGPath& path, const TSVGMatrix& matrix, double tolerance) {
  Clear();
  if (!(tolerance > 0)) tolerance = SVGDefaultTolerance;
  const TCubicFlattener flattener{*this, 16 * tolerance * tolerance};

  for (const auto& [kind, points] : path.Segments()) {
    if (kind == skClose) {
      Close();
      continue;
    }
    const TSVGPoint first = matrix.Transform(points[0]);
    if (kind == skMoveTo) {
      MoveTo(first);
      continue;
    }
    // A segment right after a close starts a new subpath at the closed one's first point.
    if (FSubPaths.back().Closed) MoveTo(FPoints[FSubPaths.back().First]);
    if (kind == skLineTo) {
      LineTo(first);
    } else {
      flattener.Add(FPoints.back(), first, matrix.Transform(points[1]), matrix.Transform(points[2]),
                    FPoints.size() < MaxFlattenedPoints ? MaxHalvings : HalvingsOverBudget);
    }
  }
}

}  // namespace kivsvg
