// Shapes as geometry. Every canvas draws from the same figures, which is what keeps them in agreement.

#pragma once

#include <cstdint>
#include <vector>

#include <kiv/pdf/geometry.h>

namespace kiv {

// A box without pixels.
inline constexpr TRect EmptyBox{0, 0, -1, -1};

// A position on a canvas. Whole numbers are the centres of pixels.
struct TKivPathPoint {
  double X = 0;
  double Y = 0;

  bool operator==(const TKivPathPoint&) const = default;
};

enum TKivSegmentKind : uint8_t { skMove, skLine, skCurve, skClose };

struct TKivPathSegment {
  TKivSegmentKind Kind = skMove;
  TKivPathPoint End;
  TKivPathPoint Control1;
  TKivPathPoint Control2;
};

// The ellipse around a centre.
struct TKivEllipse {
  TKivPathPoint Center;
  double RadiusX = 0;
  double RadiusY = 0;
};

// Each subpath starts with MoveTo.
struct TKivPath {
  std::vector<TKivPathSegment> Segments;

  bool IsEmpty() const { return Segments.empty(); }

  void MoveTo(TKivPathPoint point) { Segments.push_back({skMove, point}); }
  void LineTo(TKivPathPoint point) { Segments.push_back({skLine, point}); }
  void CurveTo(TKivPathPoint control1, TKivPathPoint control2, TKivPathPoint end) {
    Segments.push_back({skCurve, end, control1, control2});
  }
  void Close() { Segments.push_back({skClose}); }

  // A closed subpath through the centres of the corner pixels, moved outwards by `margin`.
  void AddRect(const TRect& rect, double margin);

  // Curves of up to a quarter turn each, counter-clockwise from the ellipse's parameter `start`, in radians.
  // A line leads to the arc unless the path is empty.
  void AddArc(const TKivEllipse& ellipse, double start, double sweep);
};

// What the brush fills, and then what the pen follows. Either may be empty.
struct TKivFigure {
  TKivPath Fill;
  TKivPath Outline;
  TRect Bounds = EmptyBox;  // The pixels that the fill can cover.
  TPoint Anchor;            // Where hatches and images start that follow the shape.
  bool EvenOdd = false;
  bool Curved = false;  // See hoAutomatic.
};

}  // namespace kiv
