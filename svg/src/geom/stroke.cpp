// The stroke is not outlined. Each edge, join and cap becomes a small polygon of its own; all of them turn
// the same way, so that filling by the non-zero rule unites them.

#include <kivsvg/geom.h>

#include <cmath>
#include <optional>

#include <kiv/core/arithmetic.h>
#include <kivsvg/limits.h>

namespace kivsvg {
namespace {

constexpr double FullTurn = 2 * std::numbers::pi;

// Relative coordinates bring an outline back to its start only to within rounding. A closing edge below this
// fraction of the tolerance is such a remainder, and its direction means nothing.
constexpr double SliverFraction = 1e-6;

class TStroker {
 public:
  TStroker(TSVGPolyPath& target, const TSVGPen& pen, double tolerance, int discSteps)
      : FTarget(target), FPen(pen), FHalf(pen.Width / 2), FSliver(tolerance * SliverFraction) {
    if (pen.Cap != lcRound && pen.Join != ljRound) return;
    FDisc.reserve(discSteps);
    for (int k = 1; k <= discSteps; ++k) {
      const double angle = FullTurn * k / discSteps;
      FDisc.push_back({FHalf * std::cos(angle), FHalf * std::sin(angle)});
    }
  }

  void Stroke(const TSVGSubPath& subPath) {
    if (subPath.Points.size() == 1) return AddDot(subPath.Points.front());

    std::optional<TSVGPoint> first;
    TSVGPoint last;
    for (size_t edge = 0; edge < subPath.EdgeCount(); ++edge) {
      const TSVGPoint a = subPath.Points[edge];
      const TSVGPoint b = subPath.EdgeEnd(edge);
      TSVGPoint direction;
      double length = 0;
      if (!UnitDirection(a, b, direction, length) || std::isinf(length)) continue;
      if (edge + 1 == subPath.Points.size() && length < FSliver) continue;
      const TSVGPoint side = LeftNormal(direction) * FHalf;
      AddQuad({a + side, b + side, b - side, a - side});
      if (first) {
        AddJoin(a, last, direction);
      } else {
        first = direction;
      }
      last = direction;
    }

    if (!first) return;
    if (subPath.Closed) return AddJoin(subPath.Points.front(), last, *first);
    AddCap(subPath.Points.back(), last);
    AddCap(subPath.Points.front(), *first * -1);
  }

 private:
  void AddDot(TSVGPoint p) {
    if (FPen.Cap == lcRound) AddDisc(p);
    if (FPen.Cap != lcSquare) return;
    const TSVGPoint down{FHalf, FHalf};
    const TSVGPoint up{FHalf, -FHalf};
    AddQuad({p - down, p + up, p + down, p - up});
  }

  void AddCap(TSVGPoint p, TSVGPoint outward) {
    if (FPen.Cap == lcRound) AddDisc(p);
    if (FPen.Cap != lcSquare) return;
    const TSVGPoint side = LeftNormal(outward) * FHalf;
    const TSVGPoint ahead = outward * FHalf;
    AddQuad({p + side, p + side + ahead, p - side + ahead, p - side});
  }

  void AddJoin(TSVGPoint p, TSVGPoint in, TSVGPoint out) {
    const double turn = Cross(in, out);
    // Going straight on needs no join. Turning right back, only a round one shows: as the tip of the stroke.
    if (turn == 0 && !(FPen.Join == ljRound && Dot(in, out) < 0)) return;
    if (FPen.Join == ljRound) return AddDisc(p);

    const double outer = turn > 0 ? -FHalf : FHalf;
    const TSVGPoint n1 = LeftNormal(in) * outer;
    const TSVGPoint n2 = LeftNormal(out) * outer;
    const TSVGPoint sum = n1 + n2;
    const double squared = Dot(sum, sum);
    const bool mitered =
        FPen.Join == ljMiter && squared > 0 && FPen.Width / std::sqrt(squared) <= FPen.MiterLimit;
    AddQuad({p, p + n1, p + (mitered ? sum * (2 * FHalf * FHalf / squared) : n1), p + n2});
  }

  void AddQuad(std::array<TSVGPoint, 4> corners) {
    const double area = Cross(corners[2] - corners[0], corners[3] - corners[1]);
    if (!(std::abs(area) > 0)) return;
    if (area < 0) std::reverse(corners.begin(), corners.end());
    FTarget.MoveTo(corners[0]);
    for (size_t i = 1; i < corners.size(); ++i) FTarget.AddPoint(corners[i]);
    FTarget.Close();
  }

  void AddDisc(TSVGPoint center) {
    FTarget.MoveTo(center + FDisc[0]);
    for (size_t i = 1; i < FDisc.size(); ++i) FTarget.AddPoint(center + FDisc[i]);
    FTarget.Close();
  }

  TSVGPolyPath& FTarget;
  const TSVGPen& FPen;
  double FHalf;
  double FSliver;
  TSVGPointArray FDisc;  // Around the origin.
};

}  // namespace

int ArcSteps(double radius, double angle, double tolerance) {
  if (radius <= tolerance || angle <= 0) return 1;
  return std::clamp(kiv::Ceil(angle / (2 * std::acos(1 - tolerance / radius))), 1, MaxArcSteps);
}

void TSVGPolyPath::BuildStroke(const TSVGPolyPath& source, const TSVGPen& pen, double tolerance) {
  Clear();
  if (!(pen.Width > 0) || source.Count() == 0) return;
  if (!(tolerance > 0)) tolerance = SVGDefaultTolerance;

  const size_t discCount = pen.Join == ljRound ? source.TotalPointCount() : 2 * source.FSubPaths.size();
  const auto affordable = static_cast<int>(MaxDiscPoints / discCount);
  TStroker stroker(*this, pen, tolerance,
                   std::max(4, std::min(ArcSteps(pen.Width / 2, FullTurn, tolerance), affordable)));
  for (int i = 0; i < source.Count(); ++i) stroker.Stroke(source.SubPath(i));
}

}  // namespace kivsvg
