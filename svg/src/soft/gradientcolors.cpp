#include "soft/gradientcolors.h"

#include <algorithm>
#include <cstdlib>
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

// A colour between two entries of the table is compared with its nearest entry. Between stops the colours are
// smooth, so the midpoints bound the error; a change too fast for that leaves the gradient without a table.
void TGradientColors::MakeTable() {
  if (!FSorted || FStops.empty() || HasTable()) return;
  for (size_t i = 1; i < FStops.size(); ++i) {
    if (FStops[i].Offset - FStops[i - 1].Offset < 4.0 / TableSteps) return;
  }
  constexpr int Tolerance = 64;  // A quarter of an 8-bit step.
  const auto near = [](TSVGColor a, TSVGColor b) {
    return std::abs(a.Red - b.Red) <= Tolerance && std::abs(a.Green - b.Green) <= Tolerance &&
           std::abs(a.Blue - b.Blue) <= Tolerance && std::abs(a.Alpha - b.Alpha) <= Tolerance;
  };
  std::vector<TSVGColor> table(TableSteps + 1);
  table[0] = AtSpread(0);
  for (int i = 1; i <= TableSteps; ++i) {
    table[i] = AtSpread(static_cast<double>(i) / TableSteps);
    const TSVGColor middle = AtSpread((i - 0.5) / TableSteps);
    if (!near(middle, table[i - 1]) || !near(middle, table[i])) return;
  }
  FTable = std::move(table);
}

size_t TGradientColors::FindIntervalEnd(double t) const {
  const auto to = std::ranges::find_if(FStops, [t](const TStop& stop) { return t <= stop.Offset; });
  return FLastEnd = to - FStops.begin();
}

}  // namespace kivsvg
