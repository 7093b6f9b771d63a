/*
 * Turns paths into polylines for filling and stroking. Flatten walks the segments and starts a
 * line only when something is drawn after a move, while AddCurve splits curves and AddVertex drops
 * repeated points.
 */
#include "raster/flatten.h"

#include <algorithm>
#include <cmath>

#include <kiv/core/arithmetic.h>

namespace kiv::canvas {
namespace {

constexpr int MaxPiecesPerCurve = 4096;
constexpr double SamePointDistance = 1e-6;

// The line must already have a vertex. Dropping near-equal points lets callers divide by the
// distance between neighbours.
void AddVertex(TPolyline& line, const TVertex& vertex) {
  if (Length(vertex.Point - line.Vertices.back().Point) > SamePointDistance) line.Vertices.push_back(vertex);
}

// Equal steps of the parameter, as many as Wang's bound asks for.
void AddCurve(TPolyline& line, const TKivPathSegment& curve) {
  const TKivPathPoint a = line.Vertices.back().Point, b = curve.Control1, c = curve.Control2, d = curve.End;
  const double bend = std::max(Length(a - b * 2 + c), Length(b - c * 2 + d));
  // A bend of 10 gives sqrt(0.75 * 10 / 0.02) = 19.4, so 20 pieces; a bend of 0 gives one.
  const int pieces = std::clamp(Ceil(std::sqrt(0.75 * bend / FlatnessTolerance)), 1, MaxPiecesPerCurve);
  for (int i = 1; i < pieces; ++i) {
    const double t = static_cast<double>(i) / pieces, s = 1 - t;
    AddVertex(line, {a * (s * s * s) + b * (3 * s * s * t) + c * (3 * s * t * t) + d * (t * t * t), true});
  }
  // The end is added exactly and not marked as inside the curve, since the path may have a corner
  // there.
  AddVertex(line, {d});
}

}  // namespace

double Length(TKivPathPoint vector) { return std::sqrt(Dot(vector, vector)); }

std::vector<TPolyline> Flatten(const TKivPath& path) {
  std::vector<TPolyline> lines;
  TKivPathPoint start;
  bool started = false;
  for (const TKivPathSegment& segment : path.Segments) {
    if (segment.Kind == skMove) {
      start = segment.End;
      started = false;
      continue;
    }
    // After a close, `start` is kept, so further segments begin a new line there.
    if (!started) lines.push_back({{{start}}});
    TPolyline& line = lines.back();
    line.Closed = segment.Kind == skClose;
    started = !line.Closed;
    if (segment.Kind == skCurve) {
      AddCurve(line, segment);
    } else {
      AddVertex(line, {line.Closed ? start : segment.End});
    }
  }
  return lines;
}

}  // namespace kiv::canvas
