#include "soft/brush.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace kivsvg {

TBrush::TBrush(const TSVGPaint& paint, const TSVGMatrix& matrix, const TSVGRect& bounds,
               TSVGPaintSample sample)
    : FKind(paint.Kind == spColor ? spColor : spNone),
      FColor(paint.Color),
      FOffset(sample == psMiddle ? 0.5 : 0) {
  TSVGGradient gradient;
  if (paint.Kind != spServer || !paint.Server || !paint.Server->GetGradient(gradient)) return;
  TSVGMatrix toUser = gradient.Transform;
  if (gradient.Units == guObjectBoundingBox) {
    if (bounds.IsEmpty()) return;
    toUser = toUser.Compose(TSVGGradient::BoxTransform(bounds));
  }
  if (!gradient.HasStops() || !toUser.Compose(matrix).Invert(FToGradient)) return;
  FColors = TGradientColors(std::move(gradient));
  FKind = spServer;
  const TSVGGradient& ready = FColors.Gradient();
  FAxis = ready.EndPoint - ready.StartPoint;
  FSquaredLength = Dot(FAxis, FAxis);
  if (FSquaredLength > 0) FStepAlongRow = Dot({FToGradient.A, FToGradient.B}, FAxis) / FSquaredLength;
  FCenterFromFocus = ready.StartPoint - ready.FocalPoint;
  FRadialC = Dot(FCenterFromFocus, FCenterFromFocus) - ready.Radius * ready.Radius;
}

TBrush::TBrush(const TPlane& tile, const TSVGMatrix& toTile, TSVGPaintSample sample)
    : FKind(tile.Box().IsEmpty() ? spNone : spServer),
      FOffset(sample == psMiddle ? 0.5 : 0),
      FTile(&tile),
      FToGradient(toTile) {}

namespace {

// Of a place in a row or column of `count` pixels that repeats.
int Wrapped(double place, int count) {
  const double rest = std::fmod(place, count);
  const int index = static_cast<int>(rest < 0 ? rest + count : rest);
  return index < count ? index : 0;
}

// Bilinear, with the neighbours across the tile's edges taken from its other side, so that tiles join
// without seams.
TSVGColor Blend(const TPixel* const (&rows)[2], const double (&down)[2], int left, int right, double across) {
  TPixelMean mean;
  for (int j = 0; j < 2; ++j) {
    if (down[j] == 0) continue;
    mean.Add(rows[j][left], (1 - across) * down[j]);
    mean.Add(rows[j][right], across * down[j]);
  }
  return ToColor(mean.Mean());
}

TSVGColor SampleTile(const TPlane& tile, TSVGPoint point) {
  const int width = tile.Box().Width();
  const int height = tile.Box().Height();
  const double left = std::floor(point.X);
  const double top = std::floor(point.Y);
  const TPixel* const rows[] = {tile.At(0, Wrapped(top, height)), tile.At(0, Wrapped(top + 1, height))};
  const double down[] = {1 - (point.Y - top), point.Y - top};
  return Blend(rows, down, Wrapped(left, width), Wrapped(left + 1, width), point.X - left);
}

}  // namespace

// Pixel centres are at half steps of the tile's pixels. Along a row that runs along the tile's rows, the
// rows sampled stay the same, and the place in them moves by one step.
void TBrush::ShadeTile(int x, int y, std::span<TSVGColor> colors) const {
  const TSVGPoint start = FToGradient.Transform({x + FOffset, y + FOffset}) - TSVGPoint{0.5, 0.5};
  const TSVGPoint step{FToGradient.A, FToGradient.B};
  if (!std::isfinite(start.X) || !std::isfinite(start.Y) || !std::isfinite(step.X)) {
    std::ranges::fill(colors, TSVGColor{});
    return;
  }
  if (step.Y != 0) {
    for (size_t i = 0; i < colors.size(); ++i) {
      const double along = static_cast<double>(i);
      colors[i] = SampleTile(*FTile, {start.X + along * step.X, start.Y + along * step.Y});
    }
    return;
  }
  const int width = FTile->Box().Width();
  const int height = FTile->Box().Height();
  const double top = std::floor(start.Y);
  const TPixel* const rows[] = {FTile->At(0, Wrapped(top, height)), FTile->At(0, Wrapped(top + 1, height))};
  const double down[] = {1 - (start.Y - top), start.Y - top};
  const double advance = std::fmod(step.X, width) + (step.X < 0 ? width : 0);
  double place = std::fmod(start.X, width);
  if (place < 0) place += width;
  const bool exact = advance == 1 && place == std::floor(place) && down[1] == 0;
  for (TSVGColor& color : colors) {
    const int left = std::min(static_cast<int>(place), width - 1);
    if (exact) {
      color = std::bit_cast<TSVGColor>(rows[0][left]);
    } else {
      color = Blend(rows, down, left, left + 1 < width ? left + 1 : 0, place - left);
    }
    place += advance;
    if (place >= width) place -= width;
  }
}

// As RadialOffset of TSVGGradient, whose other cases are rare.
void TBrush::RadialOffsets(int x, int y, std::span<double> offsets) const {
  const TSVGGradient& gradient = FColors.Gradient();
  if (gradient.Radius <= 0 || FRadialC == 0) {
    for (double& offset : offsets) offset = OffsetAt(x++, y);
    return;
  }
  const TSVGPoint start = FToGradient.Transform({x + FOffset, y + FOffset}) - gradient.FocalPoint;
  const TSVGPoint step{FToGradient.A, FToGradient.B};
  const double inverse = 1 / FRadialC;
  size_t i = 0;
#ifdef __SSE2__
  // The same, two at a time.
  const auto all = [](double value) { return _mm_set1_pd(value); };
  const auto dot = [](__m128d x, __m128d y, __m128d otherX, __m128d otherY) {
    return _mm_add_pd(_mm_mul_pd(x, otherX), _mm_mul_pd(y, otherY));
  };
  for (; i + 2 <= offsets.size(); i += 2) {
    const __m128d index = _mm_setr_pd(static_cast<double>(i), static_cast<double>(i + 1));
    const __m128d x = _mm_add_pd(all(start.X), _mm_mul_pd(index, all(step.X)));
    const __m128d y = _mm_add_pd(all(start.Y), _mm_mul_pd(index, all(step.Y)));
    const __m128d a = dot(x, y, x, y);
    const __m128d b = dot(x, y, all(FCenterFromFocus.X), all(FCenterFromFocus.Y));
    const __m128d discriminant = _mm_sub_pd(_mm_mul_pd(b, b), _mm_mul_pd(all(FRadialC), a));
    const __m128d root = _mm_sqrt_pd(_mm_max_pd(discriminant, _mm_setzero_pd()));  // 0 for NaN
    const __m128d outside = _mm_cmplt_pd(discriminant, _mm_setzero_pd());
    const __m128d offset = _mm_mul_pd(_mm_sub_pd(b, root), all(inverse));
    _mm_storeu_pd(&offsets[i], _mm_or_pd(_mm_and_pd(outside, all(1)), _mm_andnot_pd(outside, offset)));
  }
#endif
  for (; i < offsets.size(); ++i) {
    const TSVGPoint point{start.X + static_cast<double>(i) * step.X,
                          start.Y + static_cast<double>(i) * step.Y};
    const double a = Dot(point, point);
    const double b = Dot(point, FCenterFromFocus);
    const double discriminant = b * b - FRadialC * a;
    const double root = std::sqrt(discriminant > 0 ? discriminant : 0);
    offsets[i] = discriminant < 0 ? 1 : (b - root) * inverse;
  }
}

void TBrush::LinearOffsets(double first, std::span<double> offsets) const {
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = first + static_cast<double>(i) * FStepAlongRow;
}

// The offsets of each run of a row of a linear gradient start where its first pixel lies, and grow by one
// step. So a row whose runs start at the offsets of those of the row shaded before, at the same column, gets
// the same colours, as every row of a gradient along the rows does.
bool TBrush::ShadesAsBefore(int x, std::span<const double> firsts, size_t count) const {
  return x == FRowX && count <= FRowColors.size() && FColors.HasTable() == FRowFromTable &&
         std::ranges::equal(firsts, std::span(FRowFirsts).first(firsts.size()));
}

void TBrush::Shade(int x, int y, std::span<TSVGColor> colors) const {
  if (IsSolid()) return std::fill(colors.begin(), colors.end(), FColor);
  if (FTile) return ShadeTile(x, y, colors);
  // The offsets of a run first, in a loop that the processor can overlap, then their colours.
  constexpr size_t Run = 64;
  // Pixels of a brush, a few times what making a table takes: two colours for each step.
  const size_t steps = FColors.TableSteps();
  const size_t tableWorth = steps > 0 ? std::max<size_t>(16 * 4096, 8 * steps) : 0;
  if (tableWorth > 0 && !FColors.HasTable() && FShaded < tableWorth &&
      (FShaded += colors.size()) >= tableWorth) {
    FColors.MakeTable();
  }
  const bool linear = FColors.Gradient().Kind == pkLinearGradient && FSquaredLength > 0;
  if (linear) {
    FFirsts.resize((colors.size() + Run - 1) / Run);
    for (size_t i = 0; i < FFirsts.size(); ++i) FFirsts[i] = OffsetAt(x + static_cast<int>(i * Run), y);
    if (ShadesAsBefore(x, FFirsts, colors.size())) {
      std::copy_n(FRowColors.begin(), colors.size(), colors.begin());
      return;
    }
  }
  std::array<double, Run> offsets;
  double lastOffset = NAN;  // Along a row of a vertical gradient it never changes.
  TSVGColor last;
  size_t hint = 1;
  const int start = x;
  for (size_t first = 0; first < colors.size(); first += Run) {
    const size_t count = std::min(Run, colors.size() - first);
    if (linear) {
      LinearOffsets(FFirsts[first / Run], std::span(offsets).first(count));
    } else if (FColors.Gradient().Kind == pkLinearGradient) {
      std::fill_n(offsets.begin(), count, 1.0);
    } else {
      RadialOffsets(x, y, std::span(offsets).first(count));
    }
    x += static_cast<int>(count);
    if (FColors.HasTable()) {
      FColors.FromTable(std::span(offsets).first(count), colors.subspan(first));
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      if (offsets[i] != lastOffset) last = FColors.At(lastOffset = offsets[i], hint);
      colors[first + i] = last;
    }
  }
  if (linear) {
    FRowX = start;
    FRowFromTable = FColors.HasTable();
    FRowFirsts.swap(FFirsts);
    FRowColors.assign(colors.begin(), colors.end());
  }
}

}  // namespace kivsvg
