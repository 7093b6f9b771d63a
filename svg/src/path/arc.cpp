// Elliptical arcs: from end points to centre and angles (SVG 1.1 appendix F.6), then one cubic for each
// quarter turn or less.

#include <kivsvg/path.h>

#include <cmath>
#include <optional>

#include <kiv/core/arithmetic.h>

namespace kivsvg {
namespace {

constexpr double Epsilon = 1e-12;
constexpr double Pi = std::numbers::pi;

// A part of the unit circle, and the matrix that makes the ellipse of that circle.
struct TArc {
  TSVGMatrix Ellipse;
  double Start;
  double Turn;
};

// Nothing if the arc is too degenerate to be anything but a line.
std::optional<TArc> CenterArc(TSVGPoint from, TSVGPoint to, double rx, double ry, double rotation,
                              bool largeArc, bool sweep) {
  if (rx < Epsilon || ry < Epsilon) return std::nullopt;
  const TSVGPoint half = TSVGMatrix::Rotation(-rotation).TransformVector((from - to) * 0.5);

  // From here on the ellipse is the unit circle, and the middle of the chord the origin.
  TSVGPoint start{half.X / rx, half.Y / ry};
  const double reach = Dot(start, start);
  if (!std::isnormal(reach)) return std::nullopt;
  TSVGPoint center;
  if (reach > 1) {
    const double growth = std::sqrt(reach);
    rx *= growth;
    ry *= growth;
    start = start * (1 / growth);
  } else {
    center = TSVGPoint{start.Y, -start.X} * (std::sqrt((1 - reach) / reach) * (largeArc == sweep ? -1 : 1));
  }

  const TSVGPoint u = start - center;
  const TSVGPoint v = start * -1 - center;
  double turn = std::atan2(Cross(u, v), Dot(u, v));
  if (!sweep && turn > 0) turn -= 2 * Pi;
  if (sweep && turn < 0) turn += 2 * Pi;

  const TSVGPoint middle = (from + to) * 0.5;
  const TSVGMatrix ellipse = TSVGMatrix::Translation(center.X, center.Y)
                                 .Compose(TSVGMatrix::Scaling(rx, ry))
                                 .Compose(TSVGMatrix::Rotation(rotation))
                                 .Compose(TSVGMatrix::Translation(middle.X, middle.Y));
  return TArc{ellipse, std::atan2(u.Y, u.X), turn};
}

void AppendCubics(TSVGPath& path, const TArc& arc, TSVGPoint end) {
  const int count = std::max(1, kiv::Ceil(std::abs(arc.Turn) / (Pi / 2) - Epsilon));
  const double step = arc.Turn / count;
  const double handle = 4.0 / 3 * std::tan(step / 4);
  const auto pointAt = [&](double angle, double alongTangent) {
    const double cos = std::cos(angle);
    const double sin = std::sin(angle);
    return arc.Ellipse.Transform({cos - alongTangent * sin, sin + alongTangent * cos});
  };
  for (int i = 0; i < count; ++i) {
    const double from = arc.Start + i * step;
    const double to = from + step;
    // A computed end could miss the start of a closed outline, and the sliver would get a join of its own.
    path.CubicTo(pointAt(from, handle), pointAt(to, -handle), i + 1 < count ? pointAt(to, 0) : end);
  }
}

}  // namespace

void TSVGPathHelper::ArcTo(TSVGPath& path, double rx, double ry, double xAxisRotation, bool largeArc,
                           bool sweep, double x, double y) {
  const TSVGPoint from = path.CurrentPoint();
  if (std::abs(from.X - x) < Epsilon && std::abs(from.Y - y) < Epsilon) return;
  if (const auto arc = CenterArc(from, {x, y}, std::abs(rx), std::abs(ry), xAxisRotation, largeArc, sweep)) {
    AppendCubics(path, *arc, {x, y});
  } else {
    path.LineTo(x, y);
  }
}

}  // namespace kivsvg
