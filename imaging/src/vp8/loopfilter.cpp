// Sixteen places along an edge are filtered at once, a byte each: a row or a column of luma, or eight of U
// beside eight of V. The filters take a pointer `q` into an array of lines that run parallel to the edge:
// q[-1] and q[0] lie on its two sides. Rows are such lines as they stand; for the vertical edges, sixteen
// rows of eight samples are transposed first. Steps are taken on samples less 128, with signed saturation,
// which clamps each sum as the filter's definition does.

#include "vp8/loopfilter.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>

namespace kiv::vp8 {
namespace {

constexpr int Reach = 4;  // How many lines on either side of an edge a filter looks at.
constexpr int LaneCount = 16;

// A comparison gives -1 in the lanes where it holds, and 0 in the others.
using TSamples = uint8_t __attribute__((vector_size(LaneCount)));
using TSigned = int8_t __attribute__((vector_size(LaneCount)));
using TWide = int16_t __attribute__((vector_size(LaneCount)));  // Half the lanes, each of 16 bits.
using TNarrow = int8_t __attribute__((vector_size(LaneCount / 2)));

TSamples Splat(int value) { return TSamples{} + static_cast<uint8_t>(value); }
TSigned SplatSigned(int value) { return TSigned{} + static_cast<int8_t>(value); }
TSamples Max(TSamples a, TSamples b) { return a > b ? a : b; }

// Applies `op` to the lanes widened to 16 bits, and saturates the result back to bytes.
template <class TOp>
[[gnu::always_inline]] inline TSigned OnWide(TSigned a, TSigned b, const TOp& op) {
#ifdef __SSE2__
  // A byte beside itself, shifted down by 8, is its value in 16 bits.
  const auto lower = [](TSigned x) {
    return TWide(_mm_srai_epi16(_mm_unpacklo_epi8(__m128i(x), __m128i(x)), 8));
  };
  const auto upper = [](TSigned x) {
    return TWide(_mm_srai_epi16(_mm_unpackhi_epi8(__m128i(x), __m128i(x)), 8));
  };
  return TSigned(_mm_packs_epi16(__m128i(op(lower(a), lower(b))), __m128i(op(upper(a), upper(b)))));
#else
  const auto widen = [](TNarrow half) { return __builtin_convertvector(half, TWide); };
  const auto narrow = [](TWide wide) {
    const TWide low = TWide{} - 128, high = TWide{} + 127;
    return __builtin_convertvector(wide < low ? low : wide > high ? high : wide, TNarrow);
  };
  const TNarrow lowerA = __builtin_shufflevector(a, a, 0, 1, 2, 3, 4, 5, 6, 7);
  const TNarrow lowerB = __builtin_shufflevector(b, b, 0, 1, 2, 3, 4, 5, 6, 7);
  const TNarrow upperA = __builtin_shufflevector(a, a, 8, 9, 10, 11, 12, 13, 14, 15);
  const TNarrow upperB = __builtin_shufflevector(b, b, 8, 9, 10, 11, 12, 13, 14, 15);
  const TNarrow lower = narrow(op(widen(lowerA), widen(lowerB)));
  const TNarrow upper = narrow(op(widen(upperA), widen(upperB)));
  return __builtin_shufflevector(lower, upper, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#endif
}

TSigned AddSaturated(TSigned a, TSigned b) {
#ifdef __SSE2__
  return TSigned(_mm_adds_epi8(__m128i(a), __m128i(b)));
#else
  return OnWide(a, b, [](TWide x, TWide y) { return x + y; });
#endif
}

TSigned SubtractSaturated(TSigned a, TSigned b) {
#ifdef __SSE2__
  return TSigned(_mm_subs_epi8(__m128i(a), __m128i(b)));
#else
  return OnWide(a, b, [](TWide x, TWide y) { return x - y; });
#endif
}

TSamples AddSaturated(TSamples a, TSamples b) {
#ifdef __SSE2__
  return TSamples(_mm_adds_epu8(__m128i(a), __m128i(b)));
#else
  const TSamples sum = a + b;
  return sum | TSamples(sum < a);
#endif
}

TSamples Distance(TSamples a, TSamples b) { return Max(a, b) - (a > b ? b : a); }

TSigned ShiftRight(TSigned lanes, int bits) {
  return OnWide(lanes, lanes, [bits](TWide x, TWide) { return x >> bits; });
}

TSigned ToSigned(TSamples samples) { return TSigned(samples ^ 0x80); }
TSamples FromSigned(TSigned lanes) { return TSamples(lanes) ^ 0x80; }

using THalves = uint64_t __attribute__((vector_size(LaneCount)));

// Eight samples from each of two places, or to them. Whole words, so that loads follow stores at once.
TSamples LoadHalves(const uint8_t* lower, const uint8_t* upper) {
  uint64_t words[2];
  std::memcpy(&words[0], lower, 8);
  std::memcpy(&words[1], upper, 8);
  return TSamples(THalves{words[0], words[1]});
}

void StoreHalf(uint8_t* samples, TSamples lanes, int half) {
  const uint64_t word = THalves(lanes)[half];
  std::memcpy(samples, &word, 8);
}

// Interleaves the lower or the upper halves of two vectors, in units of `Bytes`.
template <int Bytes, bool Upper>
TSamples Zip(TSamples a, TSamples b) {
  constexpr int N = LaneCount / Bytes;  // Units in a vector.
  constexpr int H = Upper ? N / 2 : 0;  // The first unit of the half.
  if constexpr (Bytes == 1) {
    return __builtin_shufflevector(a, b, H, N + H, H + 1, N + H + 1, H + 2, N + H + 2, H + 3, N + H + 3,
                                   H + 4, N + H + 4, H + 5, N + H + 5, H + 6, N + H + 6, H + 7, N + H + 7);
  } else if constexpr (Bytes == 2) {
    using TUnits = uint16_t __attribute__((vector_size(LaneCount)));
    return TSamples(__builtin_shufflevector(TUnits(a), TUnits(b), H, N + H, H + 1, N + H + 1, H + 2,
                                            N + H + 2, H + 3, N + H + 3));
  } else if constexpr (Bytes == 4) {
    using TUnits = uint32_t __attribute__((vector_size(LaneCount)));
    return TSamples(__builtin_shufflevector(TUnits(a), TUnits(b), H, N + H, H + 1, N + H + 1));
  } else {
    return TSamples(__builtin_shufflevector(THalves(a), THalves(b), H, N + H));
  }
}

template <int Bytes>
TSamples ZipLow(TSamples a, TSamples b) {
  return Zip<Bytes, false>(a, b);
}

template <int Bytes>
TSamples ZipHigh(TSamples a, TSamples b) {
  return Zip<Bytes, true>(a, b);
}

// Sixteen rows of eight samples, in the lower halves of `rows`, become eight columns of sixteen.
[[gnu::always_inline]] inline void TransposeToColumns(const TSamples* rows, TSamples* columns) {
  TSamples pairs[8];
  for (int i = 0; i < 8; ++i) pairs[i] = ZipLow<1>(rows[2 * i], rows[2 * i + 1]);
  TSamples quads[8];  // Columns 0 to 3, then 4 to 7, of four rows each.
  for (int i = 0; i < 4; ++i) {
    quads[2 * i] = ZipLow<2>(pairs[2 * i], pairs[2 * i + 1]);
    quads[2 * i + 1] = ZipHigh<2>(pairs[2 * i], pairs[2 * i + 1]);
  }
  TSamples octets[8];  // Two columns of eight rows each: those of the upper rows, then of the lower.
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < 2; ++i) {
      const TSamples a = quads[4 * half + i], b = quads[4 * half + 2 + i];
      octets[4 * half + 2 * i] = ZipLow<4>(a, b);
      octets[4 * half + 2 * i + 1] = ZipHigh<4>(a, b);
    }
  }
  for (int i = 0; i < 4; ++i) {
    columns[2 * i] = ZipLow<8>(octets[i], octets[4 + i]);
    columns[2 * i + 1] = ZipHigh<8>(octets[i], octets[4 + i]);
  }
}

// Eight columns of sixteen samples become sixteen rows of eight, two rows to a vector.
[[gnu::always_inline]] inline void TransposeToRows(const TSamples* columns, TSamples* rowPairs) {
  TSamples pairs[8];  // Rows 0 to 7, then 8 to 15, of two columns each.
  for (int i = 0; i < 4; ++i) {
    pairs[2 * i] = ZipLow<1>(columns[2 * i], columns[2 * i + 1]);
    pairs[2 * i + 1] = ZipHigh<1>(columns[2 * i], columns[2 * i + 1]);
  }
  TSamples quads[8];  // Four columns of four rows each.
  for (int i = 0; i < 2; ++i) {
    for (int half = 0; half < 2; ++half) {
      const TSamples a = pairs[4 * i + half], b = pairs[4 * i + 2 + half];
      quads[4 * i + 2 * half] = ZipLow<2>(a, b);
      quads[4 * i + 2 * half + 1] = ZipHigh<2>(a, b);
    }
  }
  for (int i = 0; i < 4; ++i) {
    rowPairs[2 * i] = ZipLow<4>(quads[i], quads[4 + i]);
    rowPairs[2 * i + 1] = ZipHigh<4>(quads[i], quads[4 + i]);
  }
}

struct TThresholds {
  explicit TThresholds(TFilterStrength strength)
      : Outer(Splat(strength.Limit + 4)),
        Inner(Splat(strength.Limit)),
        Interior(Splat(strength.InteriorLimit)),
        Variance(Splat(strength.VarianceThreshold)) {}

  TSamples Outer;  // For the edges of the macroblock.
  TSamples Inner;
  TSamples Interior;
  TSamples Variance;
};

// Moves the lines at `distance` from the edge towards each other.
void Nudge(TSigned* s, int distance, TSigned before, TSigned after) {
  s[-1 - distance] = AddSaturated(s[-1 - distance], before);
  s[distance] = SubtractSaturated(s[distance], after);
}

// The step across the edge, with the outer taps where `outerMask` is set. Three saturated additions of the
// saturated difference come to the clamped triple, as each only moves further the way the others do.
TSigned Step(const TSigned* s, TSigned outerMask) {
  const TSigned across = SubtractSaturated(s[0], s[-1]);
  TSigned step = SubtractSaturated(s[-2], s[1]) & outerMask;
  for (int i = 0; i < 3; ++i) step = AddSaturated(step, across);
  return step;
}

// Adjusts the two lines at the edge, and returns by how much.
TSigned AdjustEdge(TSigned* s, TSigned step) {
  const TSigned after = ShiftRight(AddSaturated(step, SplatSigned(4)), 3);
  Nudge(s, 0, ShiftRight(AddSaturated(step, SplatSigned(3)), 3), after);
  return after;
}

TSigned IsSteep(const TSamples* q, TSamples limit) {
  const TSamples across = Distance(q[-1], q[0]);
  return TSigned(AddSaturated(AddSaturated(across, across), Distance(q[-2], q[1]) >> 1) > limit);
}

// Filters the lines from `first` to `last` around the edge, in signed form.
template <int First, int Last, class TAction>
[[gnu::always_inline]] inline void OnSigned(TSamples* q, const TAction& action) {
  TSigned s[Last - First + 1];
  for (int i = First; i <= Last; ++i) s[i - First] = ToSigned(q[i]);
  action(s - First);
  for (int i = First; i <= Last; ++i) q[i] = FromSigned(s[i - First]);
}

struct TSimpleFilter {
  template <bool IsOuter>
  [[gnu::always_inline]] static void Apply(TSamples* q, const TThresholds& limits) {
    const TSigned flat = ~IsSteep(q, IsOuter ? limits.Outer : limits.Inner);
    OnSigned<-2, 1>(q, [&](TSigned* s) { AdjustEdge(s, Step(s, SplatSigned(-1)) & flat); });
  }
};

struct TNormalFilter {
  template <bool IsOuter>
  [[gnu::always_inline]] static void Apply(TSamples* q, const TThresholds& limits) {
    const TSamples near = Max(Distance(q[-2], q[-1]), Distance(q[1], q[0]));
    const TSamples far = Max(Max(Distance(q[-4], q[-3]), Distance(q[-3], q[-2])),
                             Max(Distance(q[3], q[2]), Distance(q[2], q[1])));
    const TSigned keep =
        IsSteep(q, IsOuter ? limits.Outer : limits.Inner) | TSigned(Max(near, far) > limits.Interior);
    const auto highVariance = TSigned(near > limits.Variance);

    if constexpr (IsOuter) {
      OnSigned<-3, 2>(q, [&](TSigned* s) {
        const TSigned step = Step(s, SplatSigned(-1)) & ~keep;
        AdjustEdge(s, step & highVariance);
        const TSigned smooth = step & ~highVariance;
        for (int distance = 0; distance < 3; ++distance) {
          const auto factor = static_cast<int16_t>(9 * (3 - distance));
          const TSigned amount =
              OnWide(smooth, smooth, [=](TWide x, TWide) { return (factor * x + 63) >> 7; });
          Nudge(s, distance, amount, amount);
        }
      });
    } else {
      OnSigned<-2, 1>(q, [&](TSigned* s) {
        const TSigned after = AdjustEdge(s, Step(s, highVariance) & ~keep);
        const TSigned amount = ShiftRight(after + 1, 1) & ~highVariance;
        Nudge(s, 1, amount, amount);
      });
    }
  }
};

// The samples of a macroblock that are filtered together: 16 by 16 of luma, or 8 by 8 of U beside as many of
// V. Lines across the block hold 16 samples either way; the 16 rows of a column are those of U, then of V.
struct TBlock {
  uint8_t* First;
  uint8_t* Second;  // The block of V, or null.
  ptrdiff_t Stride;
  int Size;

  TSamples LoadLine(int y) const {
    const uint8_t* first = First + y * Stride;
    return Second == nullptr ? LoadHalves(first, first + 8) : LoadHalves(first, Second + y * Stride);
  }

  void StoreLine(int y, TSamples line) const {
    uint8_t* first = First + y * Stride;
    StoreHalf(first, line, 0);
    StoreHalf(Second == nullptr ? first + 8 : Second + y * Stride, line, 1);
  }

  // Eight samples from column x on, in row y of the 16.
  uint8_t* RowAt(int y, int x) const {
    return Second == nullptr ? First + y * Stride + x : (y < 8 ? First : Second) + (y % 8) * Stride + x;
  }
};

template <class TFilter>
class TSquareFilter {
 public:
  TSquareFilter(const TThresholds& limits, bool hasInner) : FLimits(limits), FHasInner(hasInner) {}

  void Apply(const TBlock& block, bool hasLeft, bool hasAbove) const {
    FilterColumns(block, hasLeft);
    FilterRows(block, hasAbove);
  }

 private:
  int LineCount(const TBlock& block) const { return FHasInner ? block.Size : Reach; }

  void FilterEdges(TSamples* q, int lineCount, bool hasOuter) const {
    if (hasOuter) TFilter::template Apply<true>(q, FLimits);
    for (int edge = 4; edge < lineCount; edge += 4) TFilter::template Apply<false>(q + edge, FLimits);
  }

  void FilterRows(const TBlock& block, bool hasOuter) const {
    TSamples lines[Reach + 16];
    TSamples* q = lines + Reach;
    const int first = hasOuter ? -Reach : 0;
    const int end = LineCount(block);
    for (int y = first; y < end; ++y) q[y] = block.LoadLine(y);
    FilterEdges(q, end, hasOuter);
    for (int y = first; y < end; ++y) block.StoreLine(y, q[y]);
  }

  // The squares start Reach to the left and may end as far to the right, within the margins of the plane.
  void FilterColumns(const TBlock& block, bool hasOuter) const {
    TSamples lines[Reach + 16 + Reach];
    TSamples* q = lines + Reach;
    const int end = LineCount(block);
    for (int x = -Reach; x < end; x += 8) {
      TSamples rows[16];
      for (int y = 0; y < 16; ++y) rows[y] = LoadHalves(block.RowAt(y, x), block.RowAt(y, x));
      TransposeToColumns(rows, q + x);
    }
    FilterEdges(q, end, hasOuter);
    for (int x = -Reach; x < end; x += 8) {
      TSamples rowPairs[8];
      TransposeToRows(q + x, rowPairs);
      for (int y = 0; y < 16; ++y) StoreHalf(block.RowAt(y, x), rowPairs[y / 2], y % 2);
    }
  }

  const TThresholds& FLimits;
  bool FHasInner;
};

void FilterMacroblock(const TPlanes& planes, TFilterType type, TFilterStrength strength, int column,
                      int row) {
  const TThresholds limits(strength);
  const TBlock luma{planes.Y.At(16 * column, 16 * row), nullptr, planes.Y.Stride(), 16};
  if (type == TFilterType::Simple)
    return TSquareFilter<TSimpleFilter>(limits, strength.Inner).Apply(luma, column > 0, row > 0);
  TSquareFilter<TNormalFilter>(limits, strength.Inner).Apply(luma, column > 0, row > 0);
  const TBlock chroma{planes.U.At(8 * column, 8 * row), planes.V.At(8 * column, 8 * row), planes.U.Stride(),
                      8};
  TSquareFilter<TNormalFilter>(limits, strength.Inner).Apply(chroma, column > 0, row > 0);
}

}  // namespace

void FilterRow(const TPlanes& planes, TFilterType type, std::span<const TFilterStrength> strengths, int row) {
  if (type == TFilterType::None) return;
  for (int column = 0; column < std::ssize(strengths); ++column) {
    if (strengths[column].Limit != 0) FilterMacroblock(planes, type, strengths[column], column, row);
  }
}

}  // namespace kiv::vp8
