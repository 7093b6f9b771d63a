/*
 * Turns polygon edges into runs of pixels, row by row. AddEdge stores the rows that each edge
 * crosses; once all edges are in, Scan moves down the rows with a list of the active ones, and
 * ScanRow sorts those by column and counts windings to find the runs.
 */
#include "raster/scanner.h"

#include <algorithm>

#include <kiv/core/arithmetic.h>

#include "raster/flatten.h"

namespace kiv::canvas {
namespace {

// Pixels are sampled a little right of and below their centres, so that rounding errors never decide about
// the many edges that run exactly through those. The two differ for the sake of diagonals.
constexpr double NudgeX = 1e-5;
constexpr double NudgeY = 1e-7;

}  // namespace

void TScanner::AddEdge(TKivPathPoint from, TKivPathPoint to) {
  const int winding = from.Y < to.Y ? 1 : -1;
  if (winding < 0) std::swap(from, to);
  // An edge from 0 to 3 gets rows 0 to 2, and one that goes on from 3 begins with row 3, so no row
  // counts twice. A horizontal edge ends up with no rows, which also keeps the slope from dividing
  // by zero.
  const int firstRow = std::max(Ceil(from.Y - NudgeY), FLimits.Top);
  const int lastRow = std::min(Ceil(to.Y - NudgeY - 1), FLimits.Bottom);
  if (firstRow <= lastRow)
    FEdges.push_back({firstRow, lastRow, winding, 0, from, (to.X - from.X) / (to.Y - from.Y)});
}

TRegion TScanner::Scan(bool evenOdd) {
  std::ranges::sort(FEdges, {}, &TEdge::FirstRow);
  TRegion region;
  std::vector<TEdge> active;
  auto next = FEdges.begin();
  for (int y = 0; next != FEdges.end() || !active.empty(); ++y) {
    // Skips the empty rows between separate shapes.
    if (active.empty()) y = next->FirstRow;
    while (next != FEdges.end() && next->FirstRow == y) active.push_back(*next++);
    ScanRow(y, evenOdd, active, region);
    std::erase_if(active, [y](const TEdge& edge) { return edge.LastRow == y; });
  }
  return region;
}

void TScanner::ScanRow(int y, bool evenOdd, std::vector<TEdge>& edges, TRegion& region) const {
  for (TEdge& edge : edges) {
    const double x = edge.Top.X + (y + NudgeY - edge.Top.Y) * edge.Slope;
    // Edges beside the limits are moved to the border, not dropped, as they still count for the
    // winding. Right + 1 lets a run end at Right.
    edge.Column = std::clamp(Ceil(x - NudgeX), FLimits.Left, FLimits.Right + 1);
  }
  std::ranges::sort(edges, {}, &TEdge::Column);

  int winding = 0;
  int left = 0;
  for (const TEdge& edge : edges) {
    if (winding == 0) left = edge.Column;
    winding = evenOdd ? winding ^ 1 : winding + edge.Winding;
    // Edges at columns 2 and 5 give pixels 2 to 4; edges in the same column give nothing.
    if (winding == 0 && left < edge.Column) region.push_back({y, left, edge.Column - 1});
  }
}

TRegion FillRegion(const TKivPath& path, bool evenOdd, const TRect& limits) {
  TScanner scanner(limits);
  for (const TPolyline& line : Flatten(path)) {
    // Starting from the last vertex closes open lines for the fill.
    TKivPathPoint previous = line.Vertices.back().Point;
    for (const TVertex& vertex : line.Vertices) {
      scanner.AddEdge(previous, vertex.Point);
      previous = vertex.Point;
    }
  }
  return scanner.Scan(evenOdd);
}

}  // namespace kiv::canvas
