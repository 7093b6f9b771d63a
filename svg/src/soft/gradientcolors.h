// The colours of a gradient, made ready for one pixel after another.

#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <vector>

#include <kivsvg/types/paint.h>

#include "soft/pixel.h"

namespace kivsvg {

// Gives the colour of TSVGGradient::ColorAt, bit for bit, with less work: each stop's colour is worked out
// once, in the colour space of the interpolation, and the interval of an offset is found by bisection.
class TGradientColors {
 public:
  explicit TGradientColors(TSVGGradient gradient = {});

  const TSVGGradient& Gradient() const { return FGradient; }

  // `hint` is the caller's, from 1 at first: it keeps the interval of the last offset, which is tried first,
  // since neighbouring pixels lie close together.
  TSVGColor At(double offset, size_t& hint) const { return AtSpread(FGradient.ApplySpread(offset), hint); }
  TSVGColor At(double offset) const {
    size_t hint = 1;
    return At(offset, hint);
  }

  // Where many pixels are to be shaded, a table of colours saves the work of mixing each. It has at least
  // four entries between any two stops, and its colours differ from those of At by less than a quarter of an
  // 8-bit step, or there is none: a gradient whose colours change faster, as at a hard edge, keeps to At.
  void MakeTable();
  bool HasTable() const { return !FTable.empty(); }
  // The entries that a table would have, less one; 0 where there can be none.
  size_t TableSteps() const { return FTableSteps; }

  // At(offset) from the table for each of a run of offsets; `colors` holds at least as many.
  void FromTable(std::span<const double> offsets, std::span<TSVGColor> colors) const;

 private:
  static constexpr size_t MinTableSteps = 4096, MaxTableSteps = size_t{1} << 18;
  // Added to a number from 0 to 2^52, leaves it rounded to an integer, ties to even, in the low bits.
  static constexpr double RoundingBias = 0x1p52;

  // The entry nearest to t, ties to even as kiv::Round.
  TSVGColor FromTableSpread(double t) const {
    if (!(t >= 0 && t <= 1)) [[unlikely]]
      return AtSpread(t);  // NaN
    return FTable[static_cast<uint32_t>(std::bit_cast<uint64_t>(t * FStepsAsDouble + RoundingBias))];
  }

  // The pairs of a padded run that FromTable can look up at once; returns how many offsets it did.
  size_t FromTablePadded(std::span<const double> offsets, std::span<TSVGColor> colors) const;

  TSVGColor AtSpread(double t) const {
    size_t hint = 1;
    return AtSpread(t, hint);
  }

  TSVGColor AtSpread(double t, size_t& hint) const {
    if (FStops.empty()) return TSVGColor::Transparent();
    if (t <= FStops.front().Offset) return FStops.front().Color;
    if (!(t < FStops.back().Offset)) return FStops.back().Color;
    return Between(t, hint = IntervalEnd(t, hint));
  }

  struct TStop {
    double Offset;
    TSVGColor Color;                 // With the stop's opacity.
    std::array<double, 3> Channels;  // Red, green and blue as they are interpolated.
  };

  static size_t StepsFor(std::span<const TStop> stops);

  // The first stop at or after t, where the first stop lies below t and the last one above it. The interval
  // that ends at `hint` and the few after it are tried first: a pixel may pass more than one.
  size_t IntervalEnd(double t, size_t hint) const {
    if (FSorted && hint >= 1 && FStops[hint - 1].Offset < t) {
      for (size_t end = hint; end < std::min(hint + 4, FStops.size()); ++end) {
        if (t <= FStops[end].Offset) return end;
      }
    }
    return FindIntervalEnd(t);
  }
  size_t FindIntervalEnd(double t) const;

  // Between the stops before `end` and at it, as TSVGGradient::ColorAt mixes them.
  TSVGColor Between(double t, size_t end) const {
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

  TSVGGradient FGradient;
  std::vector<TStop> FStops;
  bool FSorted = true;
  size_t FTableSteps = 0;
  double FStepsAsDouble = 0;
  std::vector<TSVGColor> FTable;  // At i / FTableSteps, for i from 0 to FTableSteps.
};

}  // namespace kivsvg
