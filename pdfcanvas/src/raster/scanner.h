#pragma once

#include <vector>

#include "raster/region.h"

namespace kiv::canvas {

// Finds the pixels whose centres lie inside polygons. A centre that lies on an edge is inside if that is a
// left or a top edge.
class TScanner {
 public:
  explicit TScanner(const TRect& limits) : FLimits(limits) {}

  void AddEdge(TKivPathPoint from, TKivPathPoint to);

  TRegion Scan(bool evenOdd);

 private:
  struct TEdge {
    int FirstRow;
    int LastRow;
    int Winding;
    int Column;  // The first pixel to its right in the row being scanned.
    TKivPathPoint Top;
    double Slope;
  };

  void ScanRow(int y, bool evenOdd, std::vector<TEdge>& edges, TRegion& region) const;

  TRect FLimits;
  std::vector<TEdge> FEdges;
};

}  // namespace kiv::canvas
