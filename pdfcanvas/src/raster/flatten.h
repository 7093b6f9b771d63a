#pragma once

#include <vector>

#include <kiv/pdfcanvas/figure.h>

namespace kiv::canvas {

// How far, in pixels, straight pieces may stray from a curve.
inline constexpr double FlatnessTolerance = 0.02;

inline TKivPathPoint operator+(TKivPathPoint a, TKivPathPoint b) { return {a.X + b.X, a.Y + b.Y}; }
inline TKivPathPoint operator-(TKivPathPoint a, TKivPathPoint b) { return {a.X - b.X, a.Y - b.Y}; }
inline TKivPathPoint operator*(TKivPathPoint a, double factor) { return {a.X * factor, a.Y * factor}; }
inline double Dot(TKivPathPoint a, TKivPathPoint b) { return a.X * b.X + a.Y * b.Y; }
inline double Cross(TKivPathPoint a, TKivPathPoint b) { return a.X * b.Y - a.Y * b.X; }
double Length(TKivPathPoint vector);

struct TVertex {
  TKivPathPoint Point;
  bool InsideCurve = false;
};

// No two neighbours coincide. A closed one ends at its first point, unless that is its only one.
struct TPolyline {
  std::vector<TVertex> Vertices;
  bool Closed = false;
};

// The subpaths that are more than a move, in straight pieces.
std::vector<TPolyline> Flatten(const TKivPath& path);

}  // namespace kiv::canvas
