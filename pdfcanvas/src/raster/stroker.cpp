// A stroke is the union of convex pieces: a band for each segment or dash, a wedge or sector for each join,
// and the caps. They all wind the same way and are scanned together, so no pixel is covered twice. The
// geometry is that of PDF.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

#include <kiv/core/arithmetic.h>

#include "raster/flatten.h"
#include "raster/scanner.h"

namespace kiv::canvas {
namespace {

constexpr double MiterLimit = 10;
constexpr int PatternLength = 32;

TKivPathPoint Normal(TKivPathPoint direction) { return {-direction.Y, direction.X}; }

TKivPathPoint Direction(const TVertex& from, const TVertex& to) {
  const TKivPathPoint vector = to.Point - from.Point;
  return vector * (1 / Length(vector));
}

std::vector<TKivPathPoint> Disc(double radius) {
  const int corners = 4 * std::clamp(Ceil(std::sqrt(radius / FlatnessTolerance)), 2, 256);
  std::vector<TKivPathPoint> disc;
  for (int i = 0; i < corners; ++i) {
    const double angle = 2 * std::numbers::pi * i / corners;
    disc.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return disc;
}

class TStroker {
 public:
  TStroker(const TKivPen& pen, const TRect& limits)
      : FPen(pen),
        FPattern(pen.StylePattern()),
        FRadius(std::max(pen.Width, 1) / 2.0),
        FDisc(Disc(FRadius)),
        FLimits(limits),
        FScanner(limits) {}

  void Add(const TPolyline& line) {
    const std::vector<TVertex>& vertices = line.Vertices;
    if (vertices.size() == 1) {
      if (EndCap() == ecRounded) AddPiece(vertices[0].Point, FDisc);
      return;
    }
    const TKivPathPoint first = Direction(vertices[0], vertices[1]);
    TKivPathPoint direction = first;
    double distance = 0;
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
      const TKivPathPoint before = std::exchange(direction, Direction(vertices[i], vertices[i + 1]));
      const double length = Length(vertices[i + 1].Point - vertices[i].Point);
      if (i > 0 && IsInsideDash(distance)) AddJoin(vertices[i], before, direction);
      AddSegment(vertices[i].Point, direction, distance, length);
      distance += length;
    }
    if (!line.Closed) {
      AddCap(vertices.front().Point, first * -1);
      AddCap(vertices.back().Point, direction);
    } else if (IsOn(0) && IsOn(Ceil<int64_t>(distance) - 1)) {
      AddJoin(vertices.front(), direction, first);
    }
  }

  TRegion Region() { return FScanner.Scan(false); }

 private:
  TKivEndCap EndCap() const { return FPattern == SolidPenPattern ? FPen.EndCap : ecFlat; }
  bool IsOn(int64_t step) const {
    return FPattern >> (PatternLength - 1 - FloorMod(step, PatternLength)) & 1;
  }
  bool IsInsideDash(double distance) const {
    return IsOn(Floor<int64_t>(distance)) && IsOn(Ceil<int64_t>(distance) - 1);
  }

  // `distance` is how far along its line the segment starts.
  void AddSegment(TKivPathPoint start, TKivPathPoint direction, double distance, double length) {
    if (FPattern == SolidPenPattern) return AddBand(start, direction, 0, length);

    // Only the stretch beside the limits can show, however long the segment is.
    const TKivPathPoint corner{FLimits.Left - 1.0, FLimits.Top - 1.0};
    const TKivPathPoint diagonal = TKivPathPoint{FLimits.Right + 1.0, FLimits.Bottom + 1.0} - corner;
    const double middle = Dot(corner + diagonal * 0.5 - start, direction);
    const double reach = Length(diagonal) / 2;
    const auto end = Ceil<int64_t>(distance + std::min(length, middle + reach));
    for (auto step = Floor<int64_t>(distance + std::max(0.0, middle - reach)); step < end; ++step) {
      const int64_t dashStart = step;
      while (step < end && IsOn(step)) ++step;
      AddBand(start, direction, std::max(0.0, static_cast<double>(dashStart) - distance),
              std::min(length, static_cast<double>(step) - distance));
    }
  }

  void AddBand(TKivPathPoint start, TKivPathPoint direction, double from, double to) {
    if (from >= to) return;
    const TKivPathPoint side = Normal(direction) * FRadius;
    const TKivPathPoint near = direction * from, far = direction * to;
    AddPiece(start, std::array{near - side, far - side, far + side, near + side});
  }

  void AddCap(TKivPathPoint end, TKivPathPoint outwards) {
    if (EndCap() == ecRounded) AddPiece(end, FDisc);
    if (EndCap() == ecSquare) AddBand(end, outwards, 0, FRadius);
  }

  // Inside a curve a miter is as good as a sector, costs less, and never leaves the line thinner than the
  // pen.
  void AddJoin(const TVertex& vertex, TKivPathPoint before, TKivPathPoint after) {
    const double cosine = Dot(before, after);
    const bool smooth = cosine > (vertex.InsideCurve ? 0.7 : 0.99);

    // Both orders give the outer side of the bend, and the winding of the other pieces.
    const bool turnsRight = Cross(before, after) > 0;
    const TKivPathPoint a = turnsRight ? Normal(before) * -FRadius : Normal(after) * FRadius;
    const TKivPathPoint b = turnsRight ? Normal(after) * -FRadius : Normal(before) * FRadius;
    if (!smooth && (vertex.InsideCurve || FPen.JoinStyle == jsRounded)) return AddSector(vertex.Point, a, b);

    const bool miter = smooth || (FPen.JoinStyle == jsMiter && (1 + cosine) * MiterLimit * MiterLimit >= 2);
    AddPiece(vertex.Point, std::array{TKivPathPoint{}, a, miter ? (a + b) * (1 / (1 + cosine)) : a, b});
  }

  // The part of the pen's disc between two of its radii, which are half a turn apart at most.
  void AddSector(TKivPathPoint center, TKivPathPoint from, TKivPathPoint to) {
    const TKivPathPoint axis = from * (1 / FRadius);
    const double end = Dot(axis, to);
    std::vector<TKivPathPoint> corners(1);
    for (size_t i = 0; i < FDisc.size() / 2 && FDisc[i].X > end; ++i) {
      corners.push_back(axis * FDisc[i].X + Normal(axis) * FDisc[i].Y);
    }
    corners.push_back(to);
    AddPiece(center, corners);
  }

  void AddPiece(TKivPathPoint origin, std::span<const TKivPathPoint> corners) {
    TKivPathPoint previous = corners.back();
    for (const TKivPathPoint corner : corners) {
      FScanner.AddEdge(origin + previous, origin + corner);
      previous = corner;
    }
  }

  const TKivPen& FPen;
  uint32_t FPattern;
  double FRadius;
  std::vector<TKivPathPoint> FDisc;
  TRect FLimits;
  TScanner FScanner;
};

}  // namespace

TRegion StrokeRegion(const TKivPath& path, const TKivPen& pen, const TRect& limits) {
  TStroker stroker(pen, limits);
  for (const TPolyline& line : Flatten(path)) stroker.Add(line);
  return stroker.Region();
}

}  // namespace kiv::canvas
