// Paths as polygons: flattening, dashing, stroking and measuring.

#pragma once

#include <span>
#include <string>
#include <vector>

#include <kivsvg/types/paint.h>
#include <kivsvg/types/segments.h>

namespace kivsvg {

// What a tolerance that is not positive stands for.
inline constexpr double SVGDefaultTolerance = 0.25;

// A view of one polyline, valid until its TSVGPolyPath changes. It has at least one point.
struct TSVGSubPath {
  std::span<const TSVGPoint> Points;
  bool Closed = false;

  // Edge i runs from Points[i] to EdgeEnd(i). The last one of a closed polyline returns to the start.
  size_t EdgeCount() const { return Points.size() - (Closed ? 0 : 1); }
  TSVGPoint EdgeEnd(size_t edge) const { return Points[edge + 1 < Points.size() ? edge + 1 : 0]; }
};

// A list of polylines. It keeps its memory when it is rebuilt, so reuse one for many shapes.
class TSVGPolyPath {
 public:
  void Clear();
  void MoveTo(TSVGPoint point);

  // Both start a subpath if there is none. LineTo drops a point that equals the last one.
  void AddPoint(TSVGPoint point);
  void LineTo(TSVGPoint point);
  void Close();

  void Transform(const TSVGMatrix& matrix);

  // Replaces the content by `path`, mapped by `matrix`, to within `tolerance` in the mapped space.
  void Flatten(const TSVGPath& path, const TSVGMatrix& matrix, double tolerance);

  // Replaces the content by the dashes of another polypath, or by a copy of it if `dashes` is empty or gives
  // more than MaxDashes.
  void BuildDashes(const TSVGPolyPath& source, std::span<const double> dashes, double dashOffset);

  // Replaces the content by closed pieces which, filled together by the non-zero rule, cover the stroke of
  // another polypath. The pen's dashes are not applied.
  void BuildStroke(const TSVGPolyPath& source, const TSVGPen& pen, double tolerance);

  // The number of subpaths.
  int Count() const { return static_cast<int>(FSubPaths.size()); }

  // These raise ESVGError for an index that is out of range.
  TSVGSubPath SubPath(int subPath) const;
  int GetPointCount(int subPath) const { return static_cast<int>(SubPath(subPath).Points.size()); }
  bool GetClosed(int subPath) const { return SubPath(subPath).Closed; }
  TSVGPoint GetPoint(int subPath, int index) const;

  size_t TotalPointCount() const { return FPoints.size(); }

  // Whether no subpath has more than one point.
  bool IsEmpty() const { return FPoints.size() == FSubPaths.size(); }

  TSVGRect Bounds() const;

  // One line for each subpath: its coordinates, then "close" if it is closed.
  std::string AsText() const;

 private:
  struct TEntry {
    size_t First;
    bool Closed;
  };

  TSVGPointArray FPoints;
  std::vector<TEntry> FSubPaths;
};

// The direction and distance from `a` to `b`. False if there is no distance.
bool UnitDirection(TSVGPoint a, TSVGPoint b, TSVGPoint& direction, double& length);

// The same direction, or (0, 0).
TSVGPoint DirectionBetween(TSVGPoint a, TSVGPoint b);

constexpr TSVGPoint LeftNormal(TSVGPoint v) { return {-v.Y, v.X}; }

// How many chords keep within `tolerance` of an arc of `angle` radians: 1 to MaxArcSteps.
int ArcSteps(double radius, double angle, double tolerance);

// A path measured along its length. A move adds no length.
struct TSVGPathMetrics {
  TSVGPathMetrics() = default;
  TSVGPathMetrics(const TSVGPath& path, double tolerance);

  TSVGPointArray Points;
  TSVGDoubleArray Lengths;  // From the start to each point.

  double TotalLength() const { return Lengths.empty() ? 0 : Lengths.back(); }

  // The point at a distance, and the unit direction there. False, with (0, 0) and (1, 0), off the path.
  bool PlaceAt(double distance, TSVGPoint& point, TSVGPoint& direction) const;
};

enum TSVGVertexKind : uint8_t { vkStart, vkMid, vkEnd };

// A place for a marker. A direction is a unit vector, or (0, 0) if there is none.
struct TSVGPathVertex {
  TSVGPoint Position;
  TSVGPoint InDirection;
  TSVGPoint OutDirection;
  TSVGVertexKind Kind = vkMid;

  // The angle for orient="auto", in degrees.
  double AutoAngle() const;
};

using TSVGPathVertexArray = std::vector<TSVGPathVertex>;

TSVGPathVertexArray SVGPathVertices(const TSVGPath& path);

}  // namespace kivsvg
