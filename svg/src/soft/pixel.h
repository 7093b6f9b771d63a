// Arithmetic on pixels, whose channels have 16 bits and are not premultiplied.

#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include <kiv/image/color.h>
#include <kivsvg/types/color.h>

namespace kivsvg {

using TPixel = kiv::TKivColor;

inline TPixel ToPixel(TSVGColor color) { return std::bit_cast<TPixel>(color); }
inline TSVGColor ToColor(TPixel pixel) { return std::bit_cast<TSVGColor>(pixel); }

// Equality in a single comparison.
inline bool Same(TPixel a, TPixel b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

inline constexpr uint32_t Full = SVGOpaque;

// The channel nearest to `value`, ties to even; 0 for NaN. The same as a clamped kiv::Round, in the form that
// inner loops need: adding 2^52 leaves the rounded value in the low bits.
inline uint16_t ToChannel(double value) {
  const double positive = value > 0 ? value : 0;
  return static_cast<uint16_t>(std::bit_cast<uint64_t>((positive < Full ? positive : Full) + 0x1p52));
}

// Between channels and the range 0 to 1.
inline double ToUnit(uint16_t channel) { return channel / double{Full}; }
inline uint16_t FromUnit(double unit) { return ToChannel(unit * Full); }

// 0 for NaN.
inline double ClampToUnit(double value) { return value > 0 ? (value < 1 ? value : 1) : 0; }

// A weighted mean of pixels, for sampling images between their pixels. Weighting by alpha as well keeps
// transparent neighbours from darkening an edge.
class TPixelMean {
 public:
  void Add(TPixel pixel, double share) {
    const double weight = share * pixel.Alpha;
    FRed += weight * pixel.Red;
    FGreen += weight * pixel.Green;
    FBlue += weight * pixel.Blue;
    FAlpha += weight;
  }

  TPixel Mean() const {
    if (FAlpha <= 0) return {};
    return {ToChannel(FRed / FAlpha), ToChannel(FGreen / FAlpha), ToChannel(FBlue / FAlpha),
            ToChannel(FAlpha)};
  }

 private:
  double FRed = 0, FGreen = 0, FBlue = 0, FAlpha = 0;
};

template <class T>
using TChannelTable = std::array<T, Full + 1>;

// SVGToLinear of each channel, the same as a channel, and the way back. Each is built when first asked for.
const TChannelTable<double>& SVGLightOfChannel();
const TChannelTable<uint16_t>& SVGLinearOfChannel();
const TChannelTable<uint16_t>& SVGSRGBOfChannel();

TPixel MixInLinearLight(TPixel source, uint32_t sourceWeight, TPixel under, uint32_t underWeight);

// Lays `source`, with `alpha` in place of its own, over `pixel`.
inline void BlendPixel(TPixel& pixel, TPixel source, uint32_t alpha, TSVGColorInterpolation space) {
  if (alpha == 0) return;
  if (pixel.Alpha == 0 || alpha == Full) {
    pixel = source;
    pixel.Alpha = static_cast<uint16_t>(alpha);
    return;
  }
  // The weights add up to 65535 at most, so 32 bits hold every sum.
  const uint32_t under = pixel.Alpha * (Full - alpha) / Full;
  if (space == ciLinearRGB) {
    pixel = MixInLinearLight(source, alpha, pixel, under);
  } else if (pixel.Alpha == Full) {  // A constant divides fast.
    const auto mix = [&](uint32_t a, uint32_t b) {
      return static_cast<uint16_t>((a * alpha + b * under) / Full);
    };
    pixel = {mix(source.Red, pixel.Red), mix(source.Green, pixel.Green), mix(source.Blue, pixel.Blue), Full};
  } else {
    // The integer quotient, by one division for all three: a sum below 2^32 and half of one more lie
    // exactly in a double, and its product with the reciprocal stays within far less than half of
    // 1 / total of the true quotient, so it truncates to the same integer.
    const uint32_t total = alpha + under;
    const double inverse = 1.0 / total;
    const auto mix = [&](uint32_t a, uint32_t b) {
      return static_cast<uint16_t>((static_cast<double>(a * alpha + b * under) + 0.5) * inverse);
    };
    pixel = {mix(source.Red, pixel.Red), mix(source.Green, pixel.Green), mix(source.Blue, pixel.Blue),
             static_cast<uint16_t>(total)};
  }
}

// The same for a run of pixels.
void BlendRun(std::span<TPixel> pixels, TPixel source, uint32_t alpha, TSVGColorInterpolation space);

// The alpha of a colour that covers so much of a pixel, at an opacity.
inline uint16_t SourceAlpha(uint16_t alpha, uint8_t coverage, double opacity) {
  if (coverage == 255 && opacity == 1) return alpha;
  return ToChannel(alpha * (coverage * 257 * opacity) / Full);
}

// BlendPixel of each colour over the pixel in its place, with its SourceAlpha. `colors` and `coverage` hold
// at least as many as `pixels`.
void BlendColorRun(std::span<TPixel> pixels, std::span<const TSVGColor> colors,
                   std::span<const uint8_t> coverage, double opacity, TSVGColorInterpolation space);

}  // namespace kivsvg
