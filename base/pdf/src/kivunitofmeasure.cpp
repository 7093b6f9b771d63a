/*
 * Converts lengths and rectangles between units of measure, where the size of a pixel depends on a
 * resolution. The arithmetic is in the PhysicalSizeConvert for a single value; the other functions
 * lead there, rectangles by way of Convert, which uses the horizontal resolution for left and
 * right and the vertical one for top and bottom.
 */
#include <kiv/pdf/kivunitofmeasure.h>

#include <utility>

#include <kiv/core/arithmetic.h>

namespace kiv {
namespace {

// Pixels with a usable resolution are counted from it: 300 to a unit whose factor is 100 make
// 30000. Without one, pixels fall back on their own entry in the table, which also keeps a
// resolution of 0 from becoming a divisor.
double UnitsPerHundredInches(TUnitOfMeasure unit, TResolutionUnit resolutionUnit, float resolution) {
  if (unit != uomPixels || resolution == 0 || resolutionUnit == ruNone) return InchFactor[unit];
  return static_cast<double>(resolution) * InchFactor[ResolutionDenominatorUnit[resolutionUnit]];
}

TRectF Convert(const TRectF& rect, TUnitOfMeasure from, TUnitOfMeasure to, TResolutionUnit resolutionUnit,
               float xResolution, float yResolution) {
  return {PhysicalSizeConvert(rect.Left, from, to, resolutionUnit, xResolution),
          PhysicalSizeConvert(rect.Top, from, to, resolutionUnit, yResolution),
          PhysicalSizeConvert(rect.Right, from, to, resolutionUnit, xResolution),
          PhysicalSizeConvert(rect.Bottom, from, to, resolutionUnit, yResolution)};
}

// Outward rounding never shrinks the span, whichever edge comes first: 1.2 and 3.4 become 1 and 4,
// while 3.4 and 1.2 become 4 and 1. Otherwise each edge goes to the nearest integer, with halves
// going up: 2.5 to 3, -2.5 to -2.
std::pair<int, int> RoundEdges(float first, float second, bool outward) {
  if (!outward) return {Floor(first + 0.5), Floor(second + 0.5)};
  if (first <= second) return {Floor(first), Ceil(second)};
  return {Ceil(first), Floor(second)};
}

}  // namespace

float PhysicalSizeToPixels(TUnitOfMeasure unit, float value, TResolutionUnit resolutionUnit,
                           float resolution) {
  return PhysicalSizeConvert(value, unit, uomPixels, resolutionUnit, resolution);
}

TRectF PhysicalSizeToPixels(TUnitOfMeasure unit, const TRectF& rect, TResolutionUnit resolutionUnit,
                            float xResolution, float yResolution) {
  return Convert(rect, unit, uomPixels, resolutionUnit, xResolution, yResolution);
}

TRect PhysicalSizeToPixels(TUnitOfMeasure unit, const TRect& rect, TResolutionUnit resolutionUnit,
                           float xResolution, float yResolution, bool outward) {
  const TRectF size{static_cast<float>(rect.Left), static_cast<float>(rect.Top),
                    static_cast<float>(rect.Right), static_cast<float>(rect.Bottom)};
  const TRectF pixels = PhysicalSizeToPixels(unit, size, resolutionUnit, xResolution, yResolution);
  // Edges are rounded in pairs by axis, since the direction of outward depends on the opposite
  // edge.
  const auto [left, right] = RoundEdges(pixels.Left, pixels.Right, outward);
  const auto [top, bottom] = RoundEdges(pixels.Top, pixels.Bottom, outward);
  return {left, top, right, bottom};
}

float PixelsToPhysicalSize(float value, TUnitOfMeasure unit, TResolutionUnit resolutionUnit,
                           float resolution) {
  return PhysicalSizeConvert(value, uomPixels, unit, resolutionUnit, resolution);
}

TRectF PixelsToPhysicalSize(const TRectF& rect, TUnitOfMeasure unit, TResolutionUnit resolutionUnit,
                            float xResolution, float yResolution) {
  return Convert(rect, uomPixels, unit, resolutionUnit, xResolution, yResolution);
}

float PhysicalSizeConvert(float value, TUnitOfMeasure from, TUnitOfMeasure to, TResolutionUnit resolutionUnit,
                          float resolution) {
  // Equal units return the value untouched, with no rounding and whatever the resolution.
  if (from == to) return value;
  // Both counts are for the same length, so their ratio is the factor. The work is done in double
  // and narrowed once, at the end.
  return static_cast<float>(value * UnitsPerHundredInches(to, resolutionUnit, resolution) /
                            UnitsPerHundredInches(from, resolutionUnit, resolution));
}

TRectF PhysicalSizeConvert(const TRectF& rect, TUnitOfMeasure from, TUnitOfMeasure to,
                           TResolutionUnit resolutionUnit, float resolution) {
  return Convert(rect, from, to, resolutionUnit, resolution, resolution);
}

}  // namespace kiv
