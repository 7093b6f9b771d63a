// The primitives that map each pixel to another: feColorMatrix and feComponentTransfer (SVG 1.1,
// sections 15.10 and 15.11).

#include <array>
#include <cmath>

#include <kiv/core/arithmetic.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

// Rows of red, green, blue and alpha; the fifth column is a constant.
using TColorMatrix = std::array<std::array<double, 5>, 4>;

// Grey, plus so much of the difference to the original colour and so much of that difference turned by a
// quarter of the colour circle.
TColorMatrix HueMatrix(double original, double turned) {
  constexpr double Grey[3] = {0.213, 0.715, 0.072};
  constexpr double Original[3][3] = {
      {0.787, -0.715, -0.072}, {-0.213, 0.285, -0.072}, {-0.213, -0.715, 0.928}};
  constexpr double Turned[3][3] = {{-0.213, -0.715, 0.928}, {0.143, 0.140, -0.283}, {-0.787, 0.715, 0.072}};
  TColorMatrix matrix{};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      matrix[row][column] = Grey[column] + original * Original[row][column] + turned * Turned[row][column];
    }
  }
  matrix[3][3] = 1;
  return matrix;
}

TColorMatrix SVGFilterMatrixOf(const TSVGFilterPrimitive& primitive) {
  TColorMatrix matrix{};
  switch (primitive.Mode) {
    case cmSaturate:
      return HueMatrix(NumberAt(primitive, 0, 1), 0);
    case cmHueRotate: {
      const double angle = NumberAt(primitive, 0) * RadiansPerDegree;
      return HueMatrix(std::cos(angle), std::sin(angle));
    }
    case cmLuminanceToAlpha:
      matrix[3] = {0.2125, 0.7154, 0.0721, 0, 0};
      return matrix;
    default:
      for (size_t row = 0; row < 4; ++row) {
        matrix[row][row] = 1;
        if (primitive.Numbers.size() >= 20) std::copy_n(&primitive.Numbers[row * 5], 5, matrix[row].begin());
      }
      return matrix;
  }
}

double SVGFilterTransferOf(const TSVGFilterTransfer& function, double value) {
  const auto& table = function.TableValues;
  const auto count = std::ssize(table);
  switch (function.FuncType) {
    case tfTable: {
      if (count < 2) return count == 0 ? value : table[0];
      const double place = static_cast<double>(count - 1) * value;
      const auto k = std::min(kiv::Trunc<ptrdiff_t>(place), count - 2);
      return table[k] + (table[k + 1] - table[k]) * (place - static_cast<double>(k));
    }
    case tfDiscrete:
      return count == 0
                 ? value
                 : table[std::min(kiv::Trunc<ptrdiff_t>(static_cast<double>(count) * value), count - 1)];
    case tfLinear:
      return function.Slope * value + function.Intercept;
    case tfGamma:
      return function.Amplitude * std::pow(value, function.Exponent) + function.Offset;
    default:
      return value;
  }
}

// `cost` is the time that a pixel takes, in the time of laying one, beyond the making of the result.
template <class TMap>
TPlane Recolor(const TFilterSite& site, const TPlane& input, size_t cost, TMap map) {
  // Drawings have long runs of one colour, so the last answer is kept.
  TPixel from{};
  TPixel to = map(from);
  TPlane result = site.CopyOf(input, to == from ? input.Box() : site.Frame);
  site.Account.Charge(result.Box().Area(), cost);
  result.ForEach([&](TPixel& pixel, int, int) {
    if (!Same(pixel, from)) to = map(from = pixel);
    pixel = to;
  });
  return result;
}

}  // namespace

TPlane SVGFilterColorMatrix(const TFilterSite& site, const TPlane& input,
                            const TSVGFilterPrimitive& primitive) {
  const TColorMatrix matrix = SVGFilterMatrixOf(primitive);
  return Recolor(site, input, 9, [&](TPixel pixel) {
    const double r = ToUnit(pixel.Red), g = ToUnit(pixel.Green), b = ToUnit(pixel.Blue),
                 a = ToUnit(pixel.Alpha);
    const auto channel = [&](const auto& row) {
      return FromUnit(row[0] * r + row[1] * g + row[2] * b + row[3] * a + row[4]);
    };
    return TPixel{channel(matrix[0]), channel(matrix[1]), channel(matrix[2]), channel(matrix[3])};
  });
}

TPlane SVGFilterComponents(const TFilterSite& site, const TPlane& input,
                           const TSVGFilterPrimitive& primitive) {
  return Recolor(site, input, 24, [&](TPixel pixel) {
    const auto channel = [&](size_t index, uint16_t value) {
      return FromUnit(SVGFilterTransferOf(primitive.Transfers[index], ToUnit(value)));
    };
    return TPixel{channel(0, pixel.Red), channel(1, pixel.Green), channel(2, pixel.Blue),
                  channel(3, pixel.Alpha)};
  });
}

}  // namespace kivsvg
