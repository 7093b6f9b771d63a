#include "soft/gradientcolors.h"

#include <algorithm>
#include <utility>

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

}  // namespace kivsvg
