// The primitives that combine inputs pixel by pixel: feMerge, feComposite and feBlend (SVG 1.1,
// sections 15.19, 15.12 and 15.9).

#include <array>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

// Red, green, blue and alpha from 0 to 1, premultiplied.
using TPremultiplied = std::array<double, 4>;

TPremultiplied Premultiplied(TPixel pixel) {
  const double alpha = ToUnit(pixel.Alpha);
  return {ToUnit(pixel.Red) * alpha, ToUnit(pixel.Green) * alpha, ToUnit(pixel.Blue) * alpha, alpha};
}

// Lays source over pixel, both without alpha multiplied in. The first return also keeps the
// division below from having a zero divisor.
void SVGFilterOver(TPixel source, TPixel& pixel) {
  if (source.Alpha == 0) return;
  if (source.Alpha == Full || pixel.Alpha == 0) {
    pixel = source;
    return;
  }
  const double over = ToUnit(source.Alpha);
  // The share of the lower pixel that still shows. With both alphas at 0.5, over is 0.5 and under
  // is 0.25, so the result has alpha 0.75 and takes two thirds of its colour from the source.
  const double under = (1 - over) * pixel.Alpha / Full;
  const auto mix = [&](uint16_t a, uint16_t b) { return ToChannel((b * under + over * a) / (over + under)); };
  pixel = {mix(source.Red, pixel.Red), mix(source.Green, pixel.Green), mix(source.Blue, pixel.Blue),
           FromUnit(over + under)};
}

// Works in place on a copy of the first input. The function passed in must depend on its two
// arguments alone, or keeping its last answer would be wrong.
template <class TCombine>
TPlane Combine(const TFilterSite& site, const TPlane& input, const TPlane& input2, TCombine combine) {
  // Drawings have long runs of one colour, so the last answer is kept.
  TPixel a{};
  TPixel b{};
  TPixel combined = combine(Premultiplied(a), Premultiplied(b));
  // Two transparent pixels are combined first to see what happens outside both inputs. If that
  // stays transparent, the union of the boxes is enough. An arithmetic composite with k[3] at 0.5
  // gives a visible pixel there, so the whole frame has to be worked out.
  TPlane result = site.CopyOf(input, combined == a ? input.Box().Union(input2.Box()) : site.Frame);
  result.ForEach([&](TPixel& pixel, int x, int y) {
    const TPixel other = input2.Pixel(x, y);
    // The kept pixels and their answer have to change together. Both are read before the pixel is
    // overwritten.
    if (!Same(pixel, a) || !Same(other, b))
      combined = combine(Premultiplied(a = pixel), Premultiplied(b = other));
    pixel = combined;
  });
  return result;
}

// Each operator is a weighted sum with one share for each input. Modes not named here act as over,
// with shares 1 and 1 - a[3]. For xor with alphas 0.5 and 0.8, the shares are 0.2 and 0.5, and the
// alpha is 0.1 + 0.4 = 0.5.
TPremultiplied PorterDuff(int mode, const TPremultiplied& a, const TPremultiplied& b) {
  double shareA = 1;
  if (mode == coIn || mode == coAtop) shareA = b[3];
  if (mode == coOut || mode == coXor) shareA = 1 - b[3];
  const double shareB = mode == coIn || mode == coOut ? 0 : 1 - a[3];
  TPremultiplied result;
  for (size_t i = 0; i < 4; ++i) result[i] = a[i] * shareA + b[i] * shareB;
  return result;
}

TPremultiplied Arithmetic(const std::array<double, 4>& k, const TPremultiplied& a, const TPremultiplied& b) {
  TPremultiplied result;
  for (size_t i = 0; i < 4; ++i) result[i] = k[0] * a[i] * b[i] + k[1] * a[i] + k[2] * b[i] + k[3];
  return result;
}

TPixel Unpremultiplied(const TPremultiplied& color) {
  const uint16_t alpha = FromUnit(color[3]);
  // Alpha is tested after rounding, since the rounded value is the divisor below.
  if (alpha == 0) return {};
  const auto channel = [&](size_t i) {
    // Arithmetic can leave a colour greater than its alpha. Colour 0.8 with alpha 0.4 would come
    // to twice Full, so it is limited.
    return static_cast<uint16_t>(std::min(FromUnit(color[i]) * Full / alpha, Full));
  };
  return {channel(0), channel(1), channel(2), alpha};
}

// Takes premultiplied channels and returns one. Where both inputs are opaque, the terms with 1 -
// alpha vanish, so multiply of 0.5 and 0.4 gives 0.2. Modes not named lay a over b.
double BlendChannel(int mode, double a, double alphaA, double b, double alphaB) {
  const double aOverB = (1 - alphaA) * b + a;
  const double bOverA = (1 - alphaB) * a + b;
  switch (mode) {
    case bmMultiply:
      return (1 - alphaA) * b + (1 - alphaB) * a + a * b;
    case bmScreen:
      return b + a - a * b;
    case bmDarken:
      return std::min(aOverB, bOverA);
    case bmLighten:
      return std::max(aOverB, bOverA);
    default:
      return aOverB;
  }
}

}  // namespace

TPlane SVGFilterMerge(const TFilterSite& site, std::span<const TPlane* const> inputs) {
  TPixelBox covered;
  for (const TPlane* input : inputs) covered = covered.Union(input->Box());
  TPlane result = site.Result(covered);
  // The order matters: the first input lies at the bottom and each later one goes on top.
  for (const TPlane* input : inputs) {
    const TPixelBox box = result.Box().Intersect(input->Box());
    site.Account.Charge(box.Area());  // Each input is laid like a layer.
    for (int y = box.Top; y < box.Bottom; ++y) {
      const TPixel* const in = input->At(box.Left, y);
      TPixel* const out = result.At(box.Left, y);
      for (int i = 0; i < box.Width(); ++i) SVGFilterOver(in[i], out[i]);
    }
  }
  return result;
}

TPlane SVGFilterComposite(const TFilterSite& site, const TPlane& input, const TPlane& input2,
                          const TSVGFilterPrimitive& primitive) {
  const std::array k{NumberAt(primitive, 0), NumberAt(primitive, 1), NumberAt(primitive, 2),
                     NumberAt(primitive, 3)};
  return Combine(site, input, input2, [&, mode = primitive.Mode](const auto& a, const auto& b) {
    return Unpremultiplied(mode == coArithmetic ? Arithmetic(k, a, b) : PorterDuff(mode, a, b));
  });
}

TPlane SVGFilterBlend(const TFilterSite& site, const TPlane& input, const TPlane& input2,
                      const TSVGFilterPrimitive& primitive) {
  return Combine(site, input, input2, [mode = primitive.Mode](const auto& a, const auto& b) {
    // The alpha of one input over the other, whatever the mode: 0.5 and 0.5 give 0.75. The blended
    // channels are divided by it to take the premultiplication out again.
    const double alpha = a[3] + b[3] - a[3] * b[3];
    const auto channel = [&](size_t i) {
      const double value = ClampToUnit(BlendChannel(mode, a[i], a[3], b[i], b[3]));
      return FromUnit(alpha > 0 ? value / alpha : value);
    };
    return TPixel{channel(0), channel(1), channel(2), FromUnit(alpha)};
  });
}

}  // namespace kivsvg
