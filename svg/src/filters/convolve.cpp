// feConvolveMatrix (SVG 1.1, section 15.13).

#include <numeric>

#include <kiv/core/arithmetic.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

// The place that stands in for `place` on an axis of the frame that has `size` pixels.
int64_t OnAxis(int64_t place, int size, int mode) {
  // On an axis of 100 pixels, place -1 becomes 99 when wrapping and 0 when the edge is repeated.
  // With emNone it stays outside the frame.
  if (mode == emNone || (place >= 0 && place < size)) return place;
  return mode == emWrap ? kiv::FloorMod(place, size) : std::clamp<int64_t>(place, 0, size - 1);
}

class TConvolver {
 public:
  // Keeps references to the input and the primitive, which must outlive it. The caller has to make
  // sure that at least size numbers exist; further ones are ignored.
  TConvolver(const TPlane& input, const TPixelBox& frame, const TSVGFilterPrimitive& primitive, size_t size)
      : FInput(input), FFrame(frame), FPrimitive(primitive), FKernel(primitive.Numbers.data(), size) {
    // A divisor of 0 stands for the sum of the weights. Weights such as -1, 0, 1 add up to 0 as
    // well, and then 1 avoids a division by zero.
    if (FDivisor == 0) FDivisor = std::accumulate(FKernel.begin(), FKernel.end(), 0.0);
    if (FDivisor == 0) FDivisor = 1;
  }

  TPixel At(int x, int y) const {
    const TSums sums = SumsAt(x, y);
    const bool preserve = FPrimitive.PreserveAlpha;
    const uint16_t alpha = preserve ? FInput.Pixel(x, y).Alpha : FromUnit(sums.Alpha / FDivisor);
    const double unitAlpha = ToUnit(alpha);
    const auto channel = [&](double sum) {
      const double value = sum / FDivisor + FPrimitive.Bias * unitAlpha;
      // Without PreserveAlpha the sums are premultiplied, so the new alpha is divided out, and the
      // bias, scaled by that alpha above, comes back to its full value. At alpha 0 there is
      // nothing to divide by.
      return FromUnit(preserve || alpha == 0 ? value : value / unitAlpha);
    };
    return {channel(sums.Red), channel(sums.Green), channel(sums.Blue), alpha};
  }

 private:
  struct TSums {
    double Red = 0;
    double Green = 0;
    double Blue = 0;
    double Alpha = 0;
  };

  TSums SumsAt(int64_t x, int64_t y) const {
    TSums sums;
    auto weight = FKernel.rbegin();  // The kernel is turned by 180 degrees.
    for (int row = 0; row < FPrimitive.Order[1]; ++row) {
      // The target is the kernel cell that lies on the pixel. With order 3 and target 1, the rows
      // read are y - 1 to y + 1.
      const int64_t sourceY = OnAxis(y - FPrimitive.Target[1] + row, FFrame.Bottom, FPrimitive.Mode);
      for (int column = 0; column < FPrimitive.Order[0]; ++column, ++weight) {
        const int64_t sourceX = OnAxis(x - FPrimitive.Target[0] + column, FFrame.Right, FPrimitive.Mode);
        const TPixel sample = FInput.Pixel(sourceX, sourceY);
        const double alpha = ToUnit(sample.Alpha);
        const double factor = FPrimitive.PreserveAlpha ? 1 : alpha;
        sums.Red += ToUnit(sample.Red) * factor * *weight;
        sums.Green += ToUnit(sample.Green) * factor * *weight;
        sums.Blue += ToUnit(sample.Blue) * factor * *weight;
        sums.Alpha += alpha * *weight;
      }
    }
    return sums;
  }

  const TPlane& FInput;
  TPixelBox FFrame;
  const TSVGFilterPrimitive& FPrimitive;
  std::span<const double> FKernel;
  // Must be declared after FPrimitive, from which it is initialised.
  double FDivisor = FPrimitive.Divisor;
};

}  // namespace

TPlane SVGFilterConvolve(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive) {
  const auto [columns, rows] = primitive.Order;
  // Multiplied in 64 bits, as the product of two large orders could overflow an int.
  const int64_t size = int64_t{columns} * rows;
  // A kernel without cells or with too few numbers leaves the input unchanged.
  if (columns < 1 || rows < 1 || std::cmp_less(primitive.Numbers.size(), size)) {
    return site.CopyOf(input, input.Box());
  }
  // A target outside the kernel is an error, which leaves the result transparent.
  const auto [targetX, targetY] = primitive.Target;
  if (targetX < 0 || targetX >= columns || targetY < 0 || targetY >= rows) return {};

  const TConvolver convolver(input, site.Frame, primitive, static_cast<size_t>(size));
  // Two weights take about as long as laying a pixel, and the sums of a pixel twice that.
  site.Account.Charge(site.Subregion.Area(), static_cast<size_t>(size) / 2 + 2);
  // The whole frame is asked for, since the kernel and the edge modes can carry colour beyond the
  // box of the input.
  TPlane result = site.Result(site.Frame);
  result.ForEach([&](TPixel& pixel, int x, int y) { pixel = convolver.At(x, y); });
  return result;
}

}  // namespace kivsvg
