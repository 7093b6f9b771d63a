// The one container of geometry: every shape, glyph and clip becomes a list of absolute segments.

#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include <kivsvg/types/geometry.h>

namespace kivsvg {

enum TSVGPathSegmentKind : uint8_t { skMoveTo, skLineTo, skCubicTo, skClose };

struct TSVGPathSegment {
  TSVGPathSegmentKind Kind = skMoveTo;
  std::array<TSVGPoint, 3> Points;  // The end of a move or line; two controls and the end of a cubic.

  int PointCount() const { return Kind == skCubicTo ? 3 : Kind == skClose ? 0 : 1; }

  // Such as "lineto 1 2".
  std::string ToString() const;
};

using TSVGPathSegmentArray = std::vector<TSVGPathSegment>;

// See <kivsvg/path.h> for path data, arcs and the basic shapes.
class TSVGPath {
 public:
  void MoveTo(TSVGPoint point);
  void MoveTo(double x, double y) { MoveTo({x, y}); }

  // These raise ESVGError before the first move. A quadratic curve is stored as a cubic one. After Close, the
  // path goes on from the start of the subpath.
  void LineTo(TSVGPoint end);
  void LineTo(double x, double y) { LineTo({x, y}); }
  void CubicTo(TSVGPoint control1, TSVGPoint control2, TSVGPoint end);
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    CubicTo({x1, y1}, {x2, y2}, {x, y});
  }
  void QuadTo(TSVGPoint control, TSVGPoint end);
  void QuadTo(double x1, double y1, double x, double y) { QuadTo({x1, y1}, {x, y}); }
  void Close();

  // Appends the segments of another path, mapped by `matrix`.
  void Append(const TSVGPath& other, const TSVGMatrix& matrix = {});

  // Keeps the memory for the next use.
  void Clear();

  bool IsEmpty() const { return FSegments.empty(); }
  int Count() const { return static_cast<int>(FSegments.size()); }
  std::span<const TSVGPathSegment> Segments() const { return FSegments; }

  // Raises ESVGError if there is no such segment.
  const TSVGPathSegment& GetSegment(int index) const;

  bool HasCurrentPoint() const { return !IsEmpty(); }
  TSVGPoint CurrentPoint() const { return FCurrentPoint; }
  TSVGPoint StartPoint() const { return FStartPoint; }

  // The bounds of all points, control points included.
  TSVGRect ControlBounds() const;

 private:
  void Continue(const TSVGPathSegment& segment, TSVGPoint end);

  TSVGPathSegmentArray FSegments;
  TSVGPoint FCurrentPoint;
  TSVGPoint FStartPoint;
};

}  // namespace kivsvg
