#include "soft/gradientcolors.h"

#include <algorithm>
#include <utility>

#include "soft/pixel.h"

namespace kivsvg {

TGradientColors::TGradientColors(TSVGGradient gradient) : FGradient(std::move(gradient)) {
  const bool linear = FGradient.Interpolation == ciLinearRGB;
  const auto channel = [linear](uint16_t value) {
    return linear ? SVGToLinear(value) : static_cast<double>(value);
  };
  for (const TSVGGradientStop& stop : FGradient.Stops) {
    const TSVGColor color = stop.EffectiveColor();
    FSorted = FSorted && (FStops.empty() || FStops.back().Offset <= stop.Offset);
    FStops.push_back({stop.Offset, color, {channel(color.Red), channel(color.Green), channel(color.Blue)}});
  }
}

size_t TGradientColors::FindIntervalEnd(double t) const {
  const auto to = std::ranges::find_if(FStops, [t](const TStop& stop) { return t <= stop.Offset; });
  return FLastEnd = to - FStops.begin();
}

TSVGColor TGradientColors::Between(double t, size_t end) const {
  const TStop& to = FStops[end];
  const TStop& from = FStops[end - 1];
  const double fraction = (t - from.Offset) / (to.Offset - from.Offset);
  const auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
  const auto channel = [&](int i) {
    const double value = mix(from.Channels[i], to.Channels[i]);
    return FGradient.Interpolation == ciLinearRGB ? SVGFromLinear(value) : ToChannel(value);
  };
  return {channel(0), channel(1), channel(2), ToChannel(mix(from.Color.Alpha, to.Color.Alpha))};
}

}  // namespace kivsvg
