#include "soft/gradientcolors.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
  FTableSteps = FSorted && !FStops.empty() ? StepsFor(FStops) : 0;
  FStepsAsDouble = static_cast<double>(FTableSteps);
}

// The steps that give every interval between stops four at least: a power of two, so that each entry lies
// exactly at i / steps. None beyond the largest table, nor for stops that meet, as at a hard edge.
size_t TGradientColors::StepsFor(std::span<const TStop> stops) {
  double narrowest = 1;
  for (size_t i = 1; i < stops.size(); ++i)
    narrowest = std::min(narrowest, stops[i].Offset - stops[i - 1].Offset);
  if (!(narrowest * static_cast<double>(MaxTableSteps) >= 4)) return 0;
  size_t steps = MinTableSteps;
  while (narrowest * static_cast<double>(steps) < 4) steps *= 2;
  return steps;
}

// A colour between two entries of the table is compared with its nearest entry. Between stops the colours are
// smooth, so the midpoints bound the error; a change too fast for that leaves the gradient without a table.
void TGradientColors::MakeTable() {
  if (FTableSteps == 0 || HasTable()) return;
  constexpr int Tolerance = 64;  // A quarter of an 8-bit step.
  const auto near = [](TSVGColor a, TSVGColor b) {
    return std::abs(a.Red - b.Red) <= Tolerance && std::abs(a.Green - b.Green) <= Tolerance &&
           std::abs(a.Blue - b.Blue) <= Tolerance && std::abs(a.Alpha - b.Alpha) <= Tolerance;
  };
  std::vector<TSVGColor> table(FTableSteps + 1);
  size_t hint = 1;
  table[0] = AtSpread(0, hint);
  for (size_t i = 1; i <= FTableSteps; ++i) {
    const TSVGColor middle = AtSpread((static_cast<double>(i) - 0.5) / FStepsAsDouble, hint);
    table[i] = AtSpread(static_cast<double>(i) / FStepsAsDouble, hint);
    if (!near(middle, table[i - 1]) || !near(middle, table[i])) return;
  }
  FTable = std::move(table);
}

void TGradientColors::FromTable(std::span<const double> offsets, std::span<TSVGColor> colors) const {
  size_t i = 0;
#ifdef __SSE2__
  if (FGradient.Spread == smPad) i = FromTablePadded(offsets, colors);
#endif
  for (; i < offsets.size(); ++i) colors[i] = FromTableSpread(FGradient.ApplySpread(offsets[i]));
}

#ifdef __SSE2__
// Two offsets at a time, without a branch: minimum and maximum clamp infinities as padding does, and the
// indices are rounded as in FromTableSpread. A NaN, whose colour is not in the table, ends the pairs.
size_t TGradientColors::FromTablePadded(std::span<const double> offsets, std::span<TSVGColor> colors) const {
  size_t i = 0;
  for (; i + 2 <= offsets.size(); i += 2) {
    const __m128d offset = _mm_loadu_pd(&offsets[i]);
    if (_mm_movemask_pd(_mm_cmpunord_pd(offset, offset)) != 0) break;
    const __m128d t = _mm_min_pd(_mm_max_pd(offset, _mm_setzero_pd()), _mm_set1_pd(1));
    const __m128i index =
        _mm_castpd_si128(_mm_add_pd(_mm_mul_pd(t, _mm_set1_pd(FStepsAsDouble)), _mm_set1_pd(RoundingBias)));
    colors[i] = FTable[static_cast<uint32_t>(_mm_cvtsi128_si32(index))];
    colors[i + 1] = FTable[static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(index, index)))];
  }
  return i;
}
#endif

size_t TGradientColors::FindIntervalEnd(double t) const {
  const auto before = [t](const TStop& stop) { return stop.Offset < t; };
  const auto to =
      FSorted ? std::ranges::partition_point(FStops, before) : std::ranges::find_if_not(FStops, before);
  return static_cast<size_t>(to - FStops.begin());
}

}  // namespace kivsvg
