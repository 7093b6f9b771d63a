// Every sub-scanline of a row adds its share to the pixels that lie inside the polygon on it. Only the
// columns in which such a stretch ends need a sum of their own: all pixels between two neighbouring ones get
// the same shares. So a row is kept as cells, alternately an end column and the gap after it, and its cost
// follows the number of edges, not the area.

#include <kivsvg/raster.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include <kiv/core/arithmetic.h>

namespace kivsvg {
namespace {

constexpr int MaxSubSamples = 256;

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

  // A stretch may end in the column just beyond the box.
  const auto columns = static_cast<size_t>(int64_t{FClipRight} - left) + 1;
  if (columns <= FCoverage.size()) return;
  FEndBits.resize(columns / 64 + 1);
  FCellOfColumn.resize(columns);
  FCoverage.resize(columns);
}

void TSVGRasterizer::Rasterize(const TSVGPolyPath& poly, TSVGFillRule rule) {
  if (FClipLeft == FClipRight || !OnSpan) return;
  BuildEdges(poly);
  FNextEdge = 0;
  FCrossings.clear();
  for (int row = FClipTop; FNextEdge < FEdges.size() || !FCrossings.empty(); ++row) {
    if (FCrossings.empty()) row = std::max(row, kiv::Floor(FEdges[FNextEdge].Y0));
    if (row >= FClipBottom) break;
    FStretches.clear();
    for (int line = 0; line < FSubSamples; ++line) {
      CollectCrossings(row + (line + 0.5) / FSubSamples);
      CollectStretches(rule);
    }
    if (FStretches.empty()) continue;
    NumberCells();
    AccumulateRow();
    EmitRow(row);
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
  const double slope = (to.X - from.X) / (to.Y - from.Y);
  FEdges.push_back({from.X, from.Y, to.Y, std::isfinite(slope) ? slope : 0, downwards ? 1 : -1,
                    static_cast<int>(FEdges.size())});
}

// An edge crosses the sub-scanlines from Y0 up to, but not at, Y1.
void TSVGRasterizer::CollectCrossings(double y) {
  for (; FNextEdge < FEdges.size() && FEdges[FNextEdge].Y0 <= y; ++FNextEdge) {
    FCrossings.push_back({0, &FEdges[FNextEdge]});
  }
  auto kept = FCrossings.begin();
  double previous = -HUGE_VAL;
  bool rising = true;
  for (const TCrossing& crossing : FCrossings) {
    const TEdge* const edge = crossing.Edge;
    if (edge->Y1 <= y) continue;
    const double x = (y - edge->Y0) * edge->Slope + edge->X0;
    rising &= previous < x;
    previous = x;
    *kept++ = {x, edge};
  }
  FCrossings.erase(kept, FCrossings.end());
  if (!rising) SortCrossings();
}

// The order of the previous sub-scanline is nearly right, which suits insertion. When it is not, a general
// sort takes over.
void TSVGRasterizer::SortCrossings() {
  const auto before = [](const TCrossing& a, const TCrossing& b) {
    return a.X != b.X ? a.X < b.X : a.Edge < b.Edge;
  };
  auto movesLeft = 16 * std::ssize(FCrossings);
  for (auto next = FCrossings.begin(); next != FCrossings.end(); ++next) {
    const TCrossing crossing = *next;
    auto place = next;
    for (; place != FCrossings.begin() && before(crossing, place[-1]); --place) *place = place[-1];
    *place = crossing;
    movesLeft -= next - place;
    if (movesLeft < 0) return std::sort(FCrossings.begin(), FCrossings.end(), before);
  }
}

void TSVGRasterizer::CollectStretches(TSVGFillRule rule) {
  const int insideBits = rule == frEvenOdd ? 1 : ~0;
  int winding = 0;
  double start = 0;
  for (const TCrossing& crossing : FCrossings) {
    if ((winding & insideBits) == 0) start = crossing.X;
    winding += crossing.Edge->Winding;
    if ((winding & insideBits) == 0) AddStretch(start, crossing.X);
  }
}

void TSVGRasterizer::AddStretch(double from, double to) {
  from = std::max<double>(from, FClipLeft);
  to = std::min<double>(to, FClipRight);
  if (from >= to) return;
  const auto column =
      [this](double x) {  // The cast is safe inside the clip, and much faster than std::floor.
        const int whole = static_cast<int>(x);
        return whole - (x < whole ? 1 : 0) - FClipLeft;
      };
  FStretches.push_back({from, to, column(from), column(to)});
}

void TSVGRasterizer::NumberCells() {
  unsigned low = ~0u;
  unsigned high = 0;
  for (const TStretch& stretch : FStretches) {
    for (const unsigned column : {stretch.First, stretch.Last})
      FEndBits[column / 64] |= uint64_t{1} << column % 64;
    low = std::min<unsigned>(low, stretch.First);
    high = std::max<unsigned>(high, stretch.Last);
  }
  FEndColumns.clear();
  for (unsigned word = low / 64; word <= high / 64; ++word) {
    for (uint64_t bits = std::exchange(FEndBits[word], 0); bits != 0; bits &= bits - 1) {
      const int column = static_cast<int>(word) * 64 + std::countr_zero(bits);
      FCellOfColumn[column] = 2 * static_cast<int>(FEndColumns.size());
      FEndColumns.push_back(column);
    }
  }
}

// Shares are added in the order of the sub-scanlines, which decides how a sum is rounded.
void TSVGRasterizer::AccumulateRow() {
  FCells.assign(2 * FEndColumns.size(), 0);
  const double share = 1.0 / FSubSamples;
  for (const TStretch& stretch : FStretches) {
    double* const first = &FCells[FCellOfColumn[stretch.First]];
    double* const last = &FCells[FCellOfColumn[stretch.Last]];
    if (first == last) {
      *first += (stretch.To - stretch.From) * share;
      continue;
    }
    *first += (FClipLeft + stretch.First + 1 - stretch.From) * share;
    for (double* cell = first + 1; cell != last; ++cell) *cell += share;
    *last += (stretch.To - (FClipLeft + stretch.Last)) * share;
  }
}

void TSVGRasterizer::EmitRow(int row) {
  int start = FEndColumns.front();  // Of the run that is being gathered.
  const auto put = [&](int column, int end, double sum) {
    if (column == end) return;
    if (sum > 0) {
      std::fill(&FCoverage[column], &FCoverage[column] + (end - column), kiv::Round<uint8_t>(sum * 255));
      return;
    }
    if (start < column) OnSpan(row, FClipLeft + start, std::span(FCoverage).subspan(start, column - start));
    start = end;
  };
  FEndColumns.push_back(FEndColumns.back() + 2);  // The last gap is empty, and ends the last run.
  for (size_t i = 0; i + 1 < FEndColumns.size(); ++i) {
    put(FEndColumns[i], FEndColumns[i] + 1, FCells[2 * i]);
    put(FEndColumns[i] + 1, FEndColumns[i + 1], FCells[2 * i + 1]);
  }
}

}  // namespace kivsvg
