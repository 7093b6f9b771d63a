/*
 * Finds the colour of a linear or radial gradient at a point. OffsetAt turns the point into a
 * position along the gradient; ColorAt applies the spread to it, picks the two stops around it and
 * blends them, with the opacity of each stop already in its alpha. For radial gradients StartPoint
 * is the centre.
 */
#include <kivsvg/types/paint.h>

#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kiv/core/text.h>

namespace kivsvg {
namespace {

TSVGColor Blend(TSVGColor from, TSVGColor to, double fraction, TSVGColorInterpolation space) {
  const auto mix = [&](double a, double b) { return a + (b - a) * fraction; };
  const auto channel = [&](uint16_t a, uint16_t b) {
    return space == ciLinearRGB ? SVGFromLinear(mix(SVGToLinear(a), SVGToLinear(b)))
                                : kiv::Round<uint16_t>(mix(a, b));
  };
  return {channel(from.Red, to.Red), channel(from.Green, to.Green), channel(from.Blue, to.Blue),
          kiv::Round<uint16_t>(mix(from.Alpha, to.Alpha))};
}

// The t for which the point lies on the circle of radius t * radius around t * center. The focus is the
// origin.
double RadialOffset(TSVGPoint point, TSVGPoint center, double radius) {
  if (radius <= 0) return 1;
  const double a = Dot(point, point);
  const double b = Dot(point, center);
  const double c = Dot(center, center) - radius * radius;
  // The focus lies on the circle itself, so the squared term drops out and a = 2 * b * t remains.
  if (c == 0) return b != 0 ? a / (2 * b) : 0;
  const double discriminant = b * b - c * a;
  // Solves c * t * t - 2 * b * t + a = 0. With the focus at the centre, radius 10 and a point 5
  // away, c is -100, b is 0 and a is 25, which gives -50 / -100 = 0.5.
  return discriminant < 0 ? 1 : (b - std::sqrt(discriminant)) / c;
}

}  // namespace

TSVGColor TSVGGradientStop::EffectiveColor() const {
  return {Color.Red, Color.Green, Color.Blue, kiv::Round<uint16_t>(Color.Alpha * Opacity)};
}

std::string TSVGGradientStop::ToString() const {
  return SVGFormatFloat(Offset) + ":" + Color.ToString() + (Opacity < 1 ? "@" + SVGFormatFloat(Opacity) : "");
}

TSVGGradient TSVGGradient::CreateLinear(TSVGPoint start, TSVGPoint end) {
  return {.StartPoint = start, .EndPoint = end, .FocalPoint = start};
}

TSVGGradient TSVGGradient::CreateRadial(TSVGPoint center, double radius, TSVGPoint focus) {
  return {.Kind = pkRadialGradient,
          .StartPoint = center,
          .EndPoint = center,
          .FocalPoint = focus,
          .Radius = radius};
}

void TSVGGradient::ClampFocus() {
  if (Kind != pkRadialGradient || Radius <= 0) return;
  const TSVGPoint away = FocalPoint - StartPoint;
  const double distance = std::sqrt(Dot(away, away));
  // Staying just inside the radius keeps c in RadialOffset negative, so its special cases do not
  // arise: with radius 10, a focus 20 from the centre moves to 9.99.
  const double limit = 0.999 * Radius;
  if (distance >= limit && distance != 0) FocalPoint = StartPoint + away * (limit / distance);
}

double TSVGGradient::OffsetAt(TSVGPoint point) const {
  if (Kind == pkRadialGradient) return RadialOffset(point - FocalPoint, StartPoint - FocalPoint, Radius);
  const TSVGPoint axis = EndPoint - StartPoint;
  const double squaredLength = Dot(axis, axis);
  // Projects the point on the axis: from 0, 0 to 10, 0 the point 5, 7 gives 50 / 100 = 0.5.
  return squaredLength <= 0 ? 1 : Dot(point - StartPoint, axis) / squaredLength;
}

TSVGColor TSVGGradient::ColorAt(double offset) const {
  if (Stops.empty()) return TSVGColor::Transparent();
  const double t = ApplySpread(offset);
  if (t <= Stops.front().Offset) return Stops.front().EffectiveColor();
  // Negated so that a NaN offset also ends here instead of reaching the search, which would find
  // no stop.
  if (!(t < Stops.back().Offset)) return Stops.back().EffectiveColor();

  // Every stop before this one lies below t, so the interval has a width.
  const auto to =
      std::find_if(Stops.begin(), Stops.end(), [&](const auto& stop) { return t <= stop.Offset; });
  // The checks above leave t past the first stop, so there is one before this. Of two stops at
  // 0.5, t = 0.5 blends into the first and anything above starts from the second, a hard edge.
  const auto from = to - 1;
  return Blend(from->EffectiveColor(), to->EffectiveColor(), (t - from->Offset) / (to->Offset - from->Offset),
               Interpolation);
}

std::string TSVGGradient::ToString() const {
  std::string text = Kind == pkRadialGradient
                         ? kiv::Concat("radial ", StartPoint.ToString(), " r=", SVGFormatFloat(Radius),
                                       " focus=", FocalPoint.ToString())
                         : kiv::Concat("linear ", StartPoint.ToString(), " ", EndPoint.ToString());
  text += kiv::Concat(" units=", SVGGradientUnitsNames[Units], " spread=", SVGSpreadMethodNames[Spread]);
  if (!Transform.IsIdentity()) text += " transform=" + Transform.ToString();

  std::vector<std::string> stops;
  for (const TSVGGradientStop& stop : Stops) stops.push_back(stop.ToString());
  return kiv::Concat(text, " stops=[", kiv::Join(stops, " "), "]");
}

}  // namespace kivsvg
