// How an animation spreads its values over its simple duration.

#include <kivsvg/anim/timing.h>

#include <cmath>

#include <kivsvg/read/values.h>

namespace kivsvg {
namespace {

// False for NaN too, as both comparisons fail.
bool IsFraction(double value) { return value >= 0 && value <= 1; }

// One coordinate of a cubic curve that runs from 0 to 1.
double Bezier(double control1, double control2, double u) {
  // The term of the start point is 0 and drops out. With controls 0.25 and 0.75, u = 0.5 gives
  // 0.125 + 0.28125 + 0.09375 = 0.5.
  const double v = 1 - u;
  return u * u * u + 3 * v * u * u * control2 + 3 * v * v * u * control1;
}

}  // namespace

TSVGDoubleArray ReadKeyTimes(const TSVGElement& element, size_t valueCount) {
  TSVGDoubleArray times;
  for (const std::string_view item : SplitValueList(element.GetAttribute("keyTimes"))) {
    double time = 0;
    if (!TryStrToSVGNumber(item, time) || !IsFraction(time)) return {};
    // Times start at 0 and never fall; equal neighbours are allowed. Any breach discards the whole
    // list.
    if (times.empty() ? time != 0 : time < times.back()) return {};
    times.push_back(time);
  }
  if (times.size() != valueCount) return {};
  return times;
}

TSVGDoubleArray ReadKeySplines(const TSVGElement& element, size_t valueCount) {
  const auto items = SplitValueList(element.GetAttribute("keySplines"));
  // One spline for each gap between values, so three values need two. Adding on the left avoids an
  // underflow when there are no values.
  if (items.size() + 1 != valueCount) return {};
  TSVGDoubleArray splines, controls;
  for (const std::string_view item : items) {
    TryStrToSVGNumberList(item, controls);
    // The x controls must lie in 0 to 1, which keeps x rising along the curve, as the bisection in
    // SplineEase requires.
    if (controls.size() != 4 || !IsFraction(controls[0]) || !IsFraction(controls[2])) return {};
    splines.insert(splines.end(), controls.begin(), controls.end());
  }
  return splines;
}

TSVGDoubleArray PacedKeyTimes(TSVGValueKind kind, std::span<const std::string> values) {
  TSVGDoubleArray times{0.0};
  for (size_t i = 1; i < values.size(); ++i) {
    double distance = 0;
    // Sums up distances: gaps of 10 and 20 give 0, 10, 30 and finally 0, 1/3, 1. Empty means that
    // pacing is impossible.
    if (!SVGValueDistance(kind, values[i - 1], values[i], distance)) return {};
    times.push_back(times.back() + distance);
  }
  const double total = times.back();
  // Equal values or a single one would lead to a division by 0.
  if (total <= 0 || !std::isfinite(total)) return {};
  for (double& time : times) time /= total;
  return times;
}

double SplineEase(double x1, double y1, double x2, double y2, double t) {
  constexpr int Bisections = 30;
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Looks for the u at which x equals t, then takes y there. The first split is at t and the other
  // 29 halve what is left, so u is off by less than 2^-30.
  double low = 0, high = 1, u = t;
  for (int i = 0; i < Bisections; ++i) {
    (Bezier(x1, x2, u) < t ? low : high) = u;
    u = (low + high) / 2;
  }
  return Bezier(y1, y2, u);
}

}  // namespace kivsvg
