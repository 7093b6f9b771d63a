// The anti-aliasing scan converter behind the software backend.

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <kivsvg/geom.h>

namespace kivsvg {

// A run of pixels in row `y` that starts at column `x`. A coverage of 255 is fully inside; some may be 0.
using TSVGSpanEvent = std::function<void(int y, int x, std::span<const uint8_t> coverage)>;

// Turns polygons into runs of coverage; what those mean is up to OnSpan. Each row is sampled on several
// sub-scanlines, along which coverage is exact to 1/65,536 of a pixel. It keeps its buffers between calls,
// and serves one thread.
class TSVGRasterizer {
 public:
  TSVGSpanEvent OnSpan;

  // Sub-scanlines to a row, held to 1 to 256.
  int SubSamples() const { return FSubSamples; }
  void SetSubSamples(int count);

  // The pixels that may be reported; right and bottom are exclusive. It starts empty.
  void SetClip(int left, int top, int right, int bottom);

  // Reports the inside of the subpaths, each taken as closed, from top to bottom and from left to right.
  void Rasterize(const TSVGPolyPath& poly, TSVGFillRule rule);

 private:
  struct TEdge {
    double X0;  // The upper end.
    double Y0;
    double Y1;
    double Slope;
    double Step;  // From one sub-scanline to the next.
    int Winding;
    int Order;  // Its place among the edges as they were added.
  };

  // Where an edge of FEdges crosses the current sub-scanline, with what the walk down the lines needs of the
  // edge, so that it need not look the edge up.
  struct TCrossing {
    double X;
    double Step;
    double Y1;
    int Edge;
    int Winding;

    // Along x, and where two meet, in the order of their edges.
    bool operator<(const TCrossing& other) const { return X != other.X ? X < other.X : Edge < other.Edge; }
  };

  struct TRowEnds;

  void BuildEdges(const TSVGPolyPath& poly);
  void AddEdge(TSVGPoint from, TSVGPoint to);
  void CollectCrossings(double y);
  void SortCrossings(std::vector<TCrossing>::iterator begin, std::vector<TCrossing>::iterator end);
  double LineY(int row, int line) const;
  int PlainLines(int row, int line) const;
  TRowEnds RowEnds();
  void KeepRowEnds(const TRowEnds& ends);
  template <typename TAdd>
  void ForEachStretch(TSVGFillRule rule, TAdd add) const;
  void AddStretches(TSVGFillRule rule, int lines);
  void EmitRow(int row);
  void ClearRow();

  int FSubSamples = 16;
  int FClipLeft = 0;
  int FClipTop = 0;
  int FClipRight = 0;
  int FClipBottom = 0;
  // Turns a sum of FCover into a level of 255 with 40 fraction bits: a sum holds 2^16 for each sub-scanline,
  // and the scale is 255 * 2^24 over their count, rounded to fit 32 bits. That is exact where the count
  // divides 255 * 2^24, as 16 does; elsewhere a level strays by less than 1/100,000 of a step.
  uint32_t FLevelScale = 0;

  std::vector<TEdge> FEdges;
  size_t FNextEdge = 0;
  std::vector<TCrossing> FCrossings;
  std::vector<TCrossing> FMerged;  // Where the crossings of new edges are merged with the others.
  double FNextEvent = 0;           // Where the next edge starts or the first of the crossings ends.

  // Of the current row. Columns count from FClipLeft.
  std::vector<int32_t> FCover;       // Changes of coverage from one column to the next, in fixed point.
  std::vector<uint64_t> FGroupBits;  // A bit for each group of columns in which FCover is not all zero.
  size_t FLowGroup = SIZE_MAX;
  size_t FHighGroup = 0;
  std::vector<uint8_t> FCoverage;
};

}  // namespace kivsvg
