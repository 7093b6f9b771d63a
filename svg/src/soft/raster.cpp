// Each row is sampled on several sub-scanlines. Along one, the crossings of the edges are walked in the order
// of x, and every stretch that the fill rule puts inside adds its share to the pixels under it. A stretch
// changes the coverage only in the columns of its two ends: from the first on, each column gets a whole share
// more, less what the stretch leaves of that column, and from the last on a share less again. So a stretch
// adds four changes from one column to the next, and one running sum along the row gives every pixel its
// coverage. The changes are held in fixed point, so that the sum is exact and a column outside every stretch
// sums to zero. Columns are taken in groups: a group that no stretch ends in has one coverage all along, so a
// row costs its crossings and the groups they lie in, not its width.

#include <kivsvg/raster.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include <kiv/core/arithmetic.h>

namespace kivsvg {
namespace {

constexpr int MaxSubSamples = 256;

// A column is divided into 65,536 parts. Sums reach 65,536 times the sub-scanlines of a row at most.
constexpr int FractionBits = 16;
constexpr int32_t FixedOne = 1 << FractionBits;

constexpr int GroupShift = 4;  // 16 columns to a group.

// A sum times FLevelScale is a level of 255 with this many fraction bits, rounded from there ties to even.
constexpr int LevelBits = 40;
constexpr uint64_t LevelHalf = uint64_t{1} << (LevelBits - 1);

// The whole number nearest to a value from 0 to 2^52, ties to even: adding 2^52 leaves it in the low bits.
// Much faster than rounding through the library.
int64_t Nearest(double value) {
  return static_cast<int64_t>(std::bit_cast<uint64_t>(value + 0x1p52) - std::bit_cast<uint64_t>(0x1p52));
}

// Far outside any frame, yet small enough for differences to stay finite. NaN goes there too.
double Tamed(double coordinate) {
  constexpr double Limit = 1e100;
  return coordinate < Limit ? std::max(coordinate, -Limit) : Limit;
}

}  // namespace

void TSVGRasterizer::SetSubSamples(int count) { FSubSamples = std::clamp(count, 1, MaxSubSamples); }

void TSVGRasterizer::SetClip(int left, int top, int right, int bottom) {
  FClipLeft = left;
  FClipTop = top;
  FClipRight = std::max(left, right);
  FClipBottom = std::max(top, bottom);

  // A stretch may end in the column just beyond the box, and give the rest of its share to the one after.
  const auto columns = static_cast<size_t>(int64_t{FClipRight} - left) + 2;
  if (columns <= FCover.size()) return;
  FCover.resize(columns);
  FGroupBits.resize((columns >> GroupShift) / 64 + 1);
  FCoverage.resize(columns);
}

void TSVGRasterizer::Rasterize(const TSVGPolyPath& poly, TSVGFillRule rule) {
  if (FClipLeft == FClipRight || !OnSpan) return;
  ClearRow();
  FLevelScale = static_cast<uint32_t>(((uint64_t{255} << 25) + FSubSamples) / (2 * FSubSamples));
  BuildEdges(poly);
  FNextEdge = 0;
  FCrossings.clear();
  for (int row = FClipTop; FNextEdge < FEdges.size() || !FCrossings.empty(); ++row) {
    if (FCrossings.empty()) row = std::max(row, kiv::Floor(FEdges[FNextEdge].Y0));
    if (row >= FClipBottom) break;
    for (int line = 0; line < FSubSamples;) {
      CollectCrossings(LineY(row, line));
      const int count = PlainLines(row, line);
      AddStretches(rule, count);
      line += count;
    }
    if (FLowGroup != SIZE_MAX) EmitRow(row);
  }
}

void TSVGRasterizer::BuildEdges(const TSVGPolyPath& poly) {
  FEdges.clear();
  for (int index = 0; index < poly.Count(); ++index) {
    const TSVGSubPath subPath = poly.SubPath(index);
    for (size_t i = 0; i < subPath.Points.size(); ++i) AddEdge(subPath.Points[i], subPath.EdgeEnd(i));
  }
  std::ranges::sort(
      FEdges, [](const TEdge& a, const TEdge& b) { return a.Y0 != b.Y0 ? a.Y0 < b.Y0 : a.Order < b.Order; });
}

void TSVGRasterizer::AddEdge(TSVGPoint from, TSVGPoint to) {
  from = {Tamed(from.X), Tamed(from.Y)};
  to = {Tamed(to.X), Tamed(to.Y)};
  const bool downwards = from.Y < to.Y;
  if (!downwards) std::swap(from, to);
  if (from.Y == to.Y || to.Y <= FClipTop || from.Y >= FClipBottom) return;
  // An edge wholly beside the box only moves the winding of what lies to its right. Upright on the box's
  // border, it covers the same, and keeps the crossings of a row in order: a long path that passes a small
  // box many times would otherwise be sorted anew on every sub-scanline.
  if (std::max(from.X, to.X) <= FClipLeft) {
    from.X = to.X = FClipLeft;
  } else if (std::min(from.X, to.X) >= FClipRight) {
    from.X = to.X = FClipRight;
  }
  double slope = (to.X - from.X) / (to.Y - from.Y);
  if (!std::isfinite(slope)) slope = 0;
  FEdges.push_back({from.X, from.Y, to.Y, slope, slope / FSubSamples, downwards ? 1 : -1,
                    static_cast<int>(FEdges.size())});
}

// An edge crosses the sub-scanlines from Y0 up to, but not at, Y1. While it does, the sub-scanlines follow
// each other without a gap, so its crossing moves by the same step from one to the next. The crossings that
// go on keep the order of the last sub-scanline, or nearly, and those of the edges that start are merged
// with them: sorting all anew would cost a dense path more than the rest of its drawing.
void TSVGRasterizer::CollectCrossings(double y) {
  double previous = -HUGE_VAL;
  bool rising = true;
  double lowestEnd = HUGE_VAL;
  size_t kept = 0;
  for (size_t i = 0; i < FCrossings.size(); ++i) {
    const TCrossing& crossing = FCrossings[i];
    if (crossing.Y1 <= y) continue;
    lowestEnd = std::min(lowestEnd, crossing.Y1);
    // Moved before X changes: a copy that reads a value just stored in part waits for it.
    if (kept != i) FCrossings[kept] = crossing;
    const double x = FCrossings[kept].X + FCrossings[kept].Step;
    FCrossings[kept++].X = x;
    rising &= previous < x;
    previous = x;
  }
  FCrossings.resize(kept);
  if (!rising) SortCrossings(FCrossings.begin(), FCrossings.end());
  previous = -HUGE_VAL;
  rising = true;
  for (; FNextEdge < FEdges.size() && FEdges[FNextEdge].Y0 <= y; ++FNextEdge) {
    const TEdge& edge = FEdges[FNextEdge];
    if (edge.Y1 <= y) continue;
    const double x = (y - edge.Y0) * edge.Slope + edge.X0;
    rising &= previous < x;
    previous = x;
    lowestEnd = std::min(lowestEnd, edge.Y1);
    FCrossings.push_back({x, edge.Step, edge.Y1, static_cast<int>(FNextEdge), edge.Winding});
  }
  FNextEvent = std::min(lowestEnd, FNextEdge < FEdges.size() ? FEdges[FNextEdge].Y0 : HUGE_VAL);
  const auto added = FCrossings.begin() + static_cast<std::ptrdiff_t>(kept);
  if (added == FCrossings.end()) return;
  if (!rising) std::sort(added, FCrossings.end());
  if (added != FCrossings.begin() && *added < added[-1]) {
    FMerged.resize(FCrossings.size());
    std::merge(FCrossings.begin(), added, added, FCrossings.end(), FMerged.begin());
    FCrossings.swap(FMerged);
  }
}

// The order of the previous sub-scanline is nearly right, which suits insertion. When it is not, a general
// sort takes over.
void TSVGRasterizer::SortCrossings(std::vector<TCrossing>::iterator begin,
                                   std::vector<TCrossing>::iterator end) {
  auto movesLeft = 16 * (end - begin);
  for (auto next = begin; next != end; ++next) {
    const TCrossing crossing = *next;
    auto place = next;
    for (; place != begin && crossing < place[-1]; --place) *place = place[-1];
    *place = crossing;
    movesLeft -= next - place;
    if (movesLeft < 0) return std::sort(begin, end);
  }
}

double TSVGRasterizer::LineY(int row, int line) const { return row + (line + 0.5) / FSubSamples; }

// Plain sub-scanlines follow `line` without an edge starting or ending, and the crossings keep their order
// until the last of them: two straight edges in the same order at both ends of a stretch of lines cannot
// cross between. So the stretches are the same pairs of edges on all those lines, and each of their ends
// moves by a fixed step. Returns how many lines from `line` on are plain; the first always is.
int TSVGRasterizer::PlainLines(int row, int line) const {
  const double limit = FNextEvent;
  const int left = FSubSamples - line;
  int count = left;
  if (!(LineY(row, line + count - 1) < limit)) {
    count = static_cast<int>(std::clamp((limit - row) * FSubSamples - 0.5 - line, 1.0, double(left)));
    while (count > 1 && !(LineY(row, line + count - 1) < limit)) --count;
    while (count < left && LineY(row, line + count) < limit) ++count;
  }
  const auto inOrder = [&](int lines) {
    double previous = -HUGE_VAL;
    for (const TCrossing& crossing : FCrossings) {
      const double x = crossing.X + (lines - 1) * crossing.Step;
      if (!(previous < x)) return false;
      previous = x;
    }
    return true;
  };
  while (count > 1 && !inOrder(count)) count /= 2;
  return count;
}

// What the ends of stretches add to a row. It is held in locals while a row is walked, as stores to the
// buffers could otherwise be taken for changes to the rasteriser's members.
struct TSVGRasterizer::TRowEnds {
  int32_t* Cover;
  uint64_t* GroupBits;
  size_t Low;
  size_t High;
  double Left;
  double Right;

  // From the column of x on, a sub-scanline's share is added or taken away.
  void AddEnd(double x, int32_t sign) {
    const int64_t fixed = Nearest((std::clamp(x, Left, Right) - Left) * FixedOne);
    const auto part = static_cast<int32_t>(fixed & (FixedOne - 1));
    Add(static_cast<size_t>(fixed >> FractionBits), sign * (FixedOne - part), sign * part);
  }

  // The same for `count` sub-scanlines at once, from x on by `step` each. The samples that fall in one column
  // add as many shares to it, less their parts of it, and those parts add up to their number times the part
  // of the one in their middle. Where a sample lies on the border of two columns, either gives the same sums.
  void AddEnds(double x, double step, int count, int32_t sign) {
    const auto addEach = [&] {
      for (int k = 0; k < count; ++k) AddEnd(x + k * step, sign);
    };
    const double last = x + (count - 1) * step;
    if (std::min(x, last) < Left || std::max(x, last) > Right) return addEach();
    const double start = (x - Left) * FixedOne;  // In parts.
    const double rise = step * FixedOne;
    const int64_t firstColumn = Nearest(start) >> FractionBits;
    const int64_t lastColumn = Nearest((last - Left) * FixedOne) >> FractionBits;
    if (std::abs(lastColumn - firstColumn) + 1 >= count) return addEach();
    const int64_t direction = lastColumn > firstColumn ? 1 : -1;
    for (int64_t column = firstColumn, k = 0;; column += direction) {
      int64_t end = count;  // Of the samples in this column.
      if (column != lastColumn) {
        const double border =
            static_cast<double>((direction > 0 ? column + 1 : column) << FractionBits) - 0.5;
        const double at = (border - start) / rise;
        end = std::clamp<int64_t>(direction > 0 ? kiv::Ceil(at) : kiv::Floor(at) + 1, k, count);
      }
      if (end > k) {
        const auto whole = static_cast<int32_t>((end - k) * FixedOne);
        const double middle = start + rise * static_cast<double>(k + end - 1) / 2;
        const auto parts = static_cast<int32_t>(
            std::clamp<int64_t>(Nearest(middle * static_cast<double>(end - k)) - column * whole, 0, whole));
        Add(static_cast<size_t>(column), sign * (whole - parts), sign * parts);
      }
      if (column == lastColumn) return;
      k = end;
    }
  }

  void Add(size_t column, int32_t here, int32_t after) {
    Cover[column] += here;
    Cover[column + 1] += after;
    const size_t group = column >> GroupShift;
    const size_t next = (column + 1) >> GroupShift;
    GroupBits[group / 64] |= uint64_t{1} << group % 64;
    GroupBits[next / 64] |= uint64_t{1} << next % 64;
    Low = std::min(Low, group);
    High = std::max(High, next);
  }
};

TSVGRasterizer::TRowEnds TSVGRasterizer::RowEnds() {
  return {FCover.data(), FGroupBits.data(), FLowGroup, FHighGroup, double(FClipLeft), double(FClipRight)};
}

void TSVGRasterizer::KeepRowEnds(const TRowEnds& ends) {
  FLowGroup = ends.Low;
  FHighGroup = ends.High;
}

// Calls `add` with the two crossings of each stretch that the rule puts inside.
template <typename TAdd>
void TSVGRasterizer::ForEachStretch(TSVGFillRule rule, TAdd add) const {
  const int insideBits = rule == frEvenOdd ? 1 : ~0;
  int winding = 0;
  const TCrossing* start = nullptr;
  for (const TCrossing& crossing : FCrossings) {
    if ((winding & insideBits) == 0) start = &crossing;
    winding += crossing.Winding;
    if ((winding & insideBits) == 0) add(*start, crossing);
  }
}

// Ends that lie beyond the clip are held to it; a stretch wholly beside it so comes to nothing. The crossings
// are left on the last of the lines.
void TSVGRasterizer::AddStretches(TSVGFillRule rule, int lines) {
  TRowEnds ends = RowEnds();
  if (lines == 1) {
    ForEachStretch(rule, [&](const TCrossing& from, const TCrossing& to) {
      ends.AddEnd(from.X, 1);
      ends.AddEnd(to.X, -1);
    });
  } else {
    ForEachStretch(rule, [&](const TCrossing& from, const TCrossing& to) {
      ends.AddEnds(from.X, from.Step, lines, 1);
      ends.AddEnds(to.X, to.Step, lines, -1);
    });
    for (TCrossing& crossing : FCrossings) crossing.X += (lines - 1) * crossing.Step;
  }
  KeepRowEnds(ends);
}

// Runs of pixels with some coverage are reported. FCover is left zero for the next row as it is summed.
void TSVGRasterizer::EmitRow(int row) {
  // Sums of whole rows taken at once may stray by a part or two beyond the range.
  const auto level = [scale = FLevelScale, whole = FSubSamples * FixedOne](int32_t sum) {
    const uint64_t scaled = uint64_t{static_cast<uint32_t>(std::clamp(sum, 0, whole))} * scale;
    return static_cast<uint8_t>((scaled + (LevelHalf - 1) + ((scaled >> LevelBits) & 1)) >> LevelBits);
  };
  int32_t* const cover = FCover.data();
  uint8_t* const coverage = FCoverage.data();
  int32_t sum = 0;
  size_t column = FLowGroup << GroupShift;  // The first that is not summed yet.
  size_t start = SIZE_MAX;                  // Of the open run.
  const auto endRun = [&](size_t end) {
    if (start == SIZE_MAX) return;
    OnSpan(row, FClipLeft + static_cast<int>(start), std::span(FCoverage).subspan(start, end - start));
    start = SIZE_MAX;
  };
  for (size_t word = FLowGroup / 64; word <= FHighGroup / 64; ++word) {
    for (uint64_t bits = FGroupBits[word]; bits != 0; bits &= bits - 1) {
      const size_t first = (word * 64 + std::countr_zero(bits)) << GroupShift;
      const uint8_t between = level(sum);
      if (between == 0) {
        endRun(column);
      } else {
        std::fill(coverage + column, coverage + first, between);
      }
      column = std::min(first + (size_t{1} << GroupShift), FCover.size());
      for (size_t i = first; i < column; ++i) cover[i] = sum += cover[i];
      uint8_t least = 255;
      for (size_t i = first; i < column; ++i) {
        coverage[i] = level(std::exchange(cover[i], 0));
        least = std::min(least, coverage[i]);
      }
      if (least != 0) {
        start = std::min(start, first);
        continue;
      }
      for (size_t i = first; i < column;) {
        if (start == SIZE_MAX) {
          for (; i < column && coverage[i] == 0; ++i) {
          }
          if (i < column) start = i;
        } else {
          for (; i < column && coverage[i] != 0; ++i) {
          }
          if (i < column) endRun(i);
        }
      }
    }
    FGroupBits[word] = 0;
  }
  FLowGroup = SIZE_MAX;
  FHighGroup = 0;
  endRun(column);
}

// After an exception left a row half reported.
void TSVGRasterizer::ClearRow() {
  if (FLowGroup == SIZE_MAX) return;
  const size_t end = std::min(FCover.size(), (FHighGroup + 1) << GroupShift);
  std::fill(FCover.begin() + static_cast<std::ptrdiff_t>(FLowGroup << GroupShift),
            FCover.begin() + static_cast<std::ptrdiff_t>(end), 0);
  std::fill(FGroupBits.begin() + static_cast<std::ptrdiff_t>(FLowGroup / 64),
            FGroupBits.begin() + static_cast<std::ptrdiff_t>(FHighGroup / 64 + 1), 0);
  FLowGroup = SIZE_MAX;
  FHighGroup = 0;
}

}  // namespace kivsvg
