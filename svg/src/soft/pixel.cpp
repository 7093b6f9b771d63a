#include "soft/pixel.h"

namespace kivsvg {
namespace {

template <class T>
struct TFilledTable : TChannelTable<T> {
  explicit TFilledTable(T (*function)(uint16_t)) {
    for (uint32_t i = 0; i <= Full; ++i) (*this)[i] = function(static_cast<uint16_t>(i));
  }
};

}  // namespace

const TChannelTable<double>& SVGLightOfChannel() {
  static const TFilledTable<double> table([](uint16_t channel) { return SVGToLinear(channel); });
  return table;
}

const TChannelTable<uint16_t>& SVGLinearOfChannel() {
  static const TFilledTable<uint16_t> table([](uint16_t channel) { return FromUnit(SVGToLinear(channel)); });
  return table;
}

const TChannelTable<uint16_t>& SVGSRGBOfChannel() {
  static const TFilledTable<uint16_t> table([](uint16_t channel) { return SVGFromLinear(ToUnit(channel)); });
  return table;
}

TPixel MixInLinearLight(TPixel source, uint32_t sourceWeight, TPixel under, uint32_t underWeight) {
  const TChannelTable<double>& light = SVGLightOfChannel();
  const uint32_t total = sourceWeight + underWeight;
  const auto mix = [&](uint16_t a, uint16_t b) {
    return SVGFromLinear((sourceWeight * light[a] + underWeight * light[b]) / total);
  };
  return {mix(source.Red, under.Red), mix(source.Green, under.Green), mix(source.Blue, under.Blue),
          static_cast<uint16_t>(total)};
}

void BlendRun(std::span<TPixel> pixels, TPixel source, uint32_t alpha, TSVGColorInterpolation space) {
  if (alpha == 0) return;
  // What lies beneath is mostly runs of one colour too.
  for (auto pixel = pixels.begin(); pixel != pixels.end();) {
    const TPixel under = *pixel;
    TPixel blended = under;
    BlendPixel(blended, source, alpha, space);
    do {
      *pixel++ = blended;
    } while (pixel != pixels.end() && Same(*pixel, under));
  }
}

}  // namespace kivsvg
