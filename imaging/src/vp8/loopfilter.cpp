// Eight places along an edge are filtered at once. The filters take a pointer `q` into an array of lines that
// run parallel to the edge: q[-1] and q[0] lie on its two sides. Rows are such lines as they stand; for the
// vertical edges, squares of samples are transposed first.

#include "vp8/loopfilter.h"

#include "lanes.h"

namespace kiv::vp8 {
namespace {

constexpr int Reach = 4;  // How many lines on either side of an edge a filter looks at.

struct TThresholds {
  explicit TThresholds(TFilterStrength strength)
      : Outer(Splat(strength.Limit + 4)),
        Inner(Splat(strength.Limit)),
        Interior(Splat(strength.InteriorLimit)),
        Variance(Splat(strength.VarianceThreshold)) {}

  TLanes Outer;  // For the edges of the macroblock.
  TLanes Inner;
  TLanes Interior;
  TLanes Variance;
};

inline TLanes SClip1(TLanes value) { return Clamp(value, -128, 127); }

// Moves the lines at `distance` from the edge towards each other.
inline void Nudge(TLanes* q, int distance, TLanes before, TLanes after) {
  q[-1 - distance] = Clamp(q[-1 - distance] + before, 0, 255);
  q[distance] = Clamp(q[distance] - after, 0, 255);
}

// The step across the edge, with the outer taps where `outerMask` is set.
inline TLanes Step(const TLanes* q, TLanes outerMask) {
  return SClip1((SClip1(q[-2] - q[1]) & outerMask) + 3 * (q[0] - q[-1]));
}

// Adjusts the two lines at the edge, and returns by how much.
inline TLanes AdjustEdge(TLanes* q, TLanes step) {
  const TLanes after = Min((step + 4) >> 3, Splat(15));
  Nudge(q, 0, Min((step + 3) >> 3, Splat(15)), after);
  return after;
}

inline TLanes IsSteep(const TLanes* q, TLanes limit) {
  return 2 * Distance(q[-1], q[0]) + (Distance(q[-2], q[1]) >> 1) > limit;
}

struct TSimpleFilter {
  template <bool IsOuter>
  static void Apply(TLanes* q, const TThresholds& limits) {
    AdjustEdge(q, Step(q, Splat(-1)) & ~IsSteep(q, IsOuter ? limits.Outer : limits.Inner));
  }
};

struct TNormalFilter {
  template <bool IsOuter>
  static void Apply(TLanes* q, const TThresholds& limits) {
    const TLanes near = Max(Distance(q[-2], q[-1]), Distance(q[1], q[0]));
    const TLanes far = Max(Max(Distance(q[-4], q[-3]), Distance(q[-3], q[-2])),
                           Max(Distance(q[3], q[2]), Distance(q[2], q[1])));
    const TLanes keep =
        IsSteep(q, IsOuter ? limits.Outer : limits.Inner) | (Max(near, far) > limits.Interior);
    const TLanes highVariance = near > limits.Variance;

    if constexpr (IsOuter) {
      const TLanes step = Step(q, Splat(-1)) & ~keep;
      AdjustEdge(q, step & highVariance);
      const TLanes ninth = 9 * (step & ~highVariance);
      for (int distance = 0; distance < 3; ++distance) {
        const TLanes amount = (Splat(3 - distance) * ninth + 63) >> 7;
        Nudge(q, distance, amount, amount);
      }
    } else {
      const TLanes amount = ((AdjustEdge(q, Step(q, highVariance) & ~keep) + 1) >> 1) & ~highVariance;
      Nudge(q, 1, amount, amount);
    }
  }
};

// Filters one macroblock, in planes where its side is Size.
template <class TFilter, int Size>
class TSquareFilter {
 public:
  TSquareFilter(const TThresholds& limits, bool hasInner) : FLimits(limits), FHasInner(hasInner) {}

  void Apply(const TPlane& plane, int column, int row) const {
    uint8_t* samples = plane.At(Size * column, Size * row);
    for (int y = 0; y < Size; y += LaneCount)
      FilterColumns(samples + y * plane.Stride(), plane.Stride(), column > 0);
    for (int x = 0; x < Size; x += LaneCount) FilterRows(samples + x, plane.Stride(), row > 0);
  }

 private:
  int LineCount() const { return FHasInner ? Size : Reach; }

  void FilterEdges(TLanes* q, bool hasOuter) const {
    if (hasOuter) TFilter::template Apply<true>(q, FLimits);
    for (int edge = 4; edge < LineCount(); edge += 4) TFilter::template Apply<false>(q + edge, FLimits);
  }

  void FilterRows(uint8_t* samples, ptrdiff_t stride, bool hasOuter) const {
    TLanes lines[Reach + Size];
    TLanes* q = lines + Reach;
    const int first = hasOuter ? -Reach : 0;
    const int end = LineCount();
    for (int y = first; y < end; y += 4) {
      for (int i = 0; i < 4; ++i) q[y + i] = LoadLanes(samples + (y + i) * stride);
    }
    FilterEdges(q, hasOuter);
    for (int y = first; y < end; y += 4) {
      for (int i = 0; i < 4; ++i) StoreLanes(samples + (y + i) * stride, q[y + i]);
    }
  }

  // The squares start Reach to the left and may end as far to the right, within the margins of the plane.
  void FilterColumns(uint8_t* samples, ptrdiff_t stride, bool hasOuter) const {
    TLanes lines[Reach + Size + Reach];
    TLanes* q = lines + Reach;
    const int end = LineCount();
    for (int x = -Reach; x < end; x += LaneCount) {
      for (int y = 0; y < LaneCount; ++y) q[x + y] = LoadLanes(samples + y * stride + x);
      Transpose(q + x);
    }
    FilterEdges(q, hasOuter);
    for (int x = -Reach; x < end; x += LaneCount) {
      TLanes square[LaneCount];
      std::copy_n(q + x, LaneCount, square);
      Transpose(square);
      for (int y = 0; y < LaneCount; ++y) StoreLanes(samples + y * stride + x, square[y]);
    }
  }

  const TThresholds& FLimits;
  bool FHasInner;
};

void FilterMacroblock(const TPlanes& planes, TFilterType type, TFilterStrength strength, int column,
                      int row) {
  const TThresholds limits(strength);
  if (type == TFilterType::Simple)
    return TSquareFilter<TSimpleFilter, 16>(limits, strength.Inner).Apply(planes.Y, column, row);
  TSquareFilter<TNormalFilter, 16>(limits, strength.Inner).Apply(planes.Y, column, row);
  for (const TPlane* chroma : {&planes.U, &planes.V}) {
    TSquareFilter<TNormalFilter, 8>(limits, strength.Inner).Apply(*chroma, column, row);
  }
}

}  // namespace

void FilterRow(const TPlanes& planes, TFilterType type, std::span<const TFilterStrength> strengths, int row) {
  if (type == TFilterType::None) return;
  for (int column = 0; column < std::ssize(strengths); ++column) {
    if (strengths[column].Limit != 0) FilterMacroblock(planes, type, strengths[column], column, row);
  }
}

}  // namespace kiv::vp8
