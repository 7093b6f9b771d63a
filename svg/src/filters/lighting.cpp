// feDiffuseLighting and feSpecularLighting (SVG 1.1, sections 15.14 and 15.22). The alpha of the input is a
// height map. One kernel gives the normal everywhere: at the edges of the frame, the heights repeat.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <kiv/core/arithmetic.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

struct TVector {
  double X = 0;
  double Y = 0;
  double Z = 0;

  double Dot(const TVector& other) const { return X * other.X + Y * other.Y + Z * other.Z; }
  double Length() const { return std::sqrt(Dot(*this)); }
  TVector operator-(const TVector& other) const { return {X - other.X, Y - other.Y, Z - other.Z}; }

  // The null vector stays as it is.
  TVector Normalized() const {
    const double length = Length();
    return length == 0 ? *this : TVector{X / length, Y / length, Z / length};
  }
};

// A light source in device space.
class TLight {
 public:
  TLight(const TFilterSite& site, const TSVGFilterPrimitive& primitive)
      : FKind(kiv::Round(NumberAt(primitive, lnLightKind))),
        FPosition(DevicePoint(site, primitive, lnX)),
        FAxis((DevicePoint(site, primitive, lnPointsAtX) - FPosition).Normalized()),
        FSpotExponent(NumberAt(primitive, lnSpotExponent, 1)) {
    const double azimuth = NumberAt(primitive, lnX) * RadiansPerDegree;
    const double elevation = NumberAt(primitive, lnY) * RadiansPerDegree;
    FDirection = {std::cos(azimuth) * std::cos(elevation), std::sin(azimuth) * std::cos(elevation),
                  std::sin(elevation)};
    const double cone = NumberAt(primitive, lnConeAngle, -1);
    if (cone >= 0) FConeCosine = std::cos(cone * RadiansPerDegree);
  }

  bool IsDistant() const { return FKind != lkPoint && FKind != lkSpot; }

  // The unit vector from a point of the surface to the light.
  TVector SeenFrom(const TVector& point) const {
    return IsDistant() ? FDirection : (FPosition - point).Normalized();
  }

  // The share of the light that falls along that vector.
  double Strength(const TVector& toLight) const {
    if (FKind != lkSpot) return 1;
    const double cosine = -toLight.Dot(FAxis);
    return cosine <= 0 || cosine < FConeCosine ? 0 : std::pow(cosine, FSpotExponent);
  }

 private:
  static TVector DevicePoint(const TFilterSite& site, const TSVGFilterPrimitive& primitive, size_t first) {
    const TSVGPoint point =
        site.Matrix.Transform({NumberAt(primitive, first), NumberAt(primitive, first + 1)});
    return {point.X, point.Y, NumberAt(primitive, first + 2) * site.Scale};
  }

  int FKind;
  TVector FPosition;
  TVector FAxis;
  double FSpotExponent;
  TVector FDirection;
  double FConeCosine = 0;
};

class TShader {
 public:
  TShader(const TFilterSite& site, const TSVGFilterPrimitive& primitive, TPixel color)
      : FLight(site, primitive),
        FSpecular(primitive.Kind == fkSpecularLighting),
        FConstant(NumberAt(primitive, lnConstant, 1)),
        FExponent(NumberAt(primitive, lnSpecularExponent, 1)),
        FColor{ToUnit(color.Red), ToUnit(color.Green), ToUnit(color.Blue)},
        FFlatColor(Shade({}, {0, 0, 1})) {}

  TPixel At(const TVector& point, double slopeX, double slopeY) const {
    if (slopeX != 0 || slopeY != 0) return Shade(point, TVector{slopeX, slopeY, 1}.Normalized());
    return FLight.IsDistant() ? FFlatColor : Shade(point, {0, 0, 1});
  }

 private:
  TPixel Shade(const TVector& point, const TVector& normal) const {
    const TVector toLight = FLight.SeenFrom(point);
    const double light = Reflected(normal, toLight) * FLight.Strength(toLight);
    std::array<double, 3> lit;
    for (size_t i = 0; i < 3; ++i) lit[i] = std::clamp(light * FColor[i], 0.0, 1.0);
    if (!FSpecular) return {FromUnit(lit[0]), FromUnit(lit[1]), FromUnit(lit[2]), Full};
    // The specular colours are premultiplied by their brightest, which is their alpha.
    const double alpha = std::max({lit[0], lit[1], lit[2]});
    if (alpha == 0) return {};
    return {FromUnit(lit[0] / alpha), FromUnit(lit[1] / alpha), FromUnit(lit[2] / alpha), FromUnit(alpha)};
  }

  double Reflected(const TVector& normal, const TVector& toLight) const {
    if (!FSpecular) return FConstant * std::max(0.0, normal.Dot(toLight));
    const TVector halfway{toLight.X, toLight.Y, toLight.Z + 1};
    const double length = halfway.Length();
    return length < 1e-9 ? 0 : FConstant * std::pow(std::max(0.0, normal.Dot(halfway) / length), FExponent);
  }

  TLight FLight;
  bool FSpecular;
  double FConstant;
  double FExponent;
  std::array<double, 3> FColor;
  TPixel FFlatColor;  // Of level ground under a distant light.
};

// The heights of row y, from one column left of the subregion to one right of it.
void ReadHeights(const TFilterSite& site, const TPlane& input, int y, double scale,
                 std::vector<double>& heights) {
  const int row = std::clamp(y, 0, site.Frame.Bottom - 1);
  heights.resize(site.Subregion.Width() + 2);
  int x = site.Subregion.Left - 1;
  for (double& height : heights) {
    height = ToUnit(input.Pixel(std::clamp(x++, 0, site.Frame.Right - 1), row).Alpha) * scale;
  }
}

}  // namespace

TPlane SVGFilterLighting(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive,
                         TPixel lightColor) {
  // A specular exponent outside 1 to 128 is an error, which leaves the result transparent.
  const double exponent = NumberAt(primitive, lnSpecularExponent, 1);
  if (primitive.Kind == fkSpecularLighting && !(exponent >= 1 && exponent <= 128)) return {};
  const TShader shader(site, primitive, lightColor);
  const double scale = NumberAt(primitive, lnSurfaceScale, 1);
  TPlane result = site.Result(site.Frame);
  // A normal takes about as long as laying a pixel, and the power of a specular light four times that.
  site.Account.Charge(result.Box().Area(), primitive.Kind == fkSpecularLighting ? 5 : 1);
  const TPixelBox box = result.Box();

  std::vector<double> above, here, below;
  ReadHeights(site, input, box.Top - 1, scale, here);
  ReadHeights(site, input, box.Top, scale, below);
  for (int y = box.Top; y < box.Bottom; ++y) {
    above.swap(here);
    here.swap(below);
    ReadHeights(site, input, y + 1, scale, below);
    const auto column = [&](int i) { return above[i] + 2 * here[i] + below[i]; };
    const auto row = [](const std::vector<double>& heights, int i) {
      return heights[i] + 2 * heights[i + 1] + heights[i + 2];
    };
    TPixel* const out = result.At(box.Left, y);
    for (int i = 0; i < box.Width(); ++i) {
      const TVector point{static_cast<double>(box.Left + i), static_cast<double>(y), here[i + 1]};
      out[i] = shader.At(point, -0.25 * (column(i + 2) - column(i)), -0.25 * (row(below, i) - row(above, i)));
    }
  }
  return result;
}

}  // namespace kivsvg
