// The figure of each shape. Fills of rectangles and ellipses reach half a pixel beyond their box, to cover
// its edge pixels; outlines run through the centres of those.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <kiv/pdfcanvas/canvas.h>

#include "boxes.h"

namespace kiv {

using namespace canvas;

namespace {

constexpr double Turn = 2 * std::numbers::pi;

TKivPathPoint At(TPoint point) { return {static_cast<double>(point.X), static_cast<double>(point.Y)}; }
// FullTurn units make a whole turn, so a quarter of FullTurn gives half of pi.
double Radians(double sixteenths) { return sixteenths * Turn / FullTurn; }

// The margin widens the radii and leaves the centre. From 10 to 20 the radius is 5 around 15; a
// margin of 0.5 makes it 5.5, which reaches from 9.5 to 20.5. The sides become doubles before they
// are subtracted, so distant ones do not overflow.
TKivEllipse EllipseIn(const TRect& rect, double margin = 0) {
  const double radiusX = (static_cast<double>(rect.Right) - rect.Left) / 2;
  const double radiusY = (static_cast<double>(rect.Bottom) - rect.Top) / 2;
  return {{rect.Left + radiusX, rect.Top + radiusY}, radiusX + margin, radiusY + margin};
}

// Also true when a negative margin has used up a radius.
bool IsFlat(const TKivEllipse& ellipse) { return ellipse.RadiusX <= 0 || ellipse.RadiusY <= 0; }

TRect BoundsOf(std::span<const TPoint> points) {
  // Without points the result stays EmptyBox.
  TRect bounds = EmptyBox;
  for (const auto [x, y] : points) Enclose(bounds, {x, y, x, y});
  return bounds;
}

// An arc between two rays from the centre, which meet the ellipse at other parameters than their angles.
void AddRayArc(TKivPath& path, const TKivEllipse& ellipse, int start, int sweep) {
  // More than one turn would only draw over the same ellipse again.
  sweep = std::clamp(sweep, -FullTurn, FullTurn);
  const auto parameter = [&](double angle) {
    // With radii 20 and 10, the ray at 45 degrees meets the ellipse at the parameter atan(2),
    // about 63 degrees. On a circle the two are equal.
    return std::atan2(ellipse.RadiusX * std::sin(angle), ellipse.RadiusY * std::cos(angle));
  };
  // Rays say nothing about a flat ellipse.
  if (IsFlat(ellipse)) return path.AddArc(ellipse, Radians(start), Radians(sweep));

  const double first = parameter(Radians(start));
  // A full turn starts and ends on the same ray, so the difference of the parameters could not
  // tell it from no sweep at all.
  if (sweep % FullTurn == 0) return path.AddArc(ellipse, first, Radians(sweep));
  // atan2 jumps at half a turn, so the difference can have the wrong sign, which the loops below
  // correct by whole turns. On a circle, a start of 170 degrees and a sweep of 20 end at -170; the
  // difference of -340 becomes 20.
  double turn = parameter(Radians(static_cast<double>(start) + sweep)) - first;
  while (sweep < 0 && turn >= 0) turn -= Turn;
  while (sweep > 0 && turn <= 0) turn += Turn;
  path.AddArc(ellipse, first, turn);
}

TKivPath RectPath(const TRect& rect, double margin) {
  TKivPath path;
  path.AddRect(rect, margin);
  return path;
}

// The pen stays inside the rectangle.
TKivPath FramePath(const TRect& rect, int penWidth) {
  const TKivEllipse half = EllipseIn(rect);
  // A pen 5 wide moves the path in by 2, so that its outer side covers the edge pixels; widths up
  // to 1 move nothing. The smaller half side is the most it may move, or the frame would turn
  // inside out.
  return RectPath(rect, -std::clamp((penWidth - 1.0) / 2, 0.0, std::min(half.RadiusX, half.RadiusY)));
}

TKivPath EllipsePath(const TKivEllipse& ellipse) {
  TKivPath path;
  // A flat ellipse gives an empty path, so nothing is drawn.
  if (IsFlat(ellipse)) return path;
  path.AddArc(ellipse, 0, Turn);
  path.Close();
  return path;
}

TKivPath PolylinePath(std::span<const TPoint> points, bool closed) {
  TKivPath path;
  // The first point becomes the move, as the path is still empty then.
  for (const TPoint point : points) path.Segments.push_back({path.IsEmpty() ? skMove : skLine, At(point)});
  if (closed && !path.IsEmpty()) path.Close();
  return path;
}

TKivPath SectorPath(const TRect& rect, int start, int sweep, bool throughCenter) {
  const TKivEllipse ellipse = EllipseIn(rect);
  TKivPath path;
  if (IsFlat(ellipse)) return path;
  // Passing through the centre gives a pie; without it, closing joins the ends of the arc by a
  // chord.
  if (throughCenter) path.MoveTo(ellipse.Center);
  AddRayArc(path, ellipse, start, sweep);
  path.Close();
  return path;
}

TKivPath RoundRectPath(const TRect& rect, double radiusX, double radiusY) {
  // The radii must not exceed half the sides, which DoRoundRect sees to.
  const double left = rect.Left + radiusX, right = rect.Right - radiusX;
  const double top = rect.Top + radiusY, bottom = rect.Bottom - radiusY;
  const TKivPathPoint centers[] = {{right, top}, {left, top}, {left, bottom}, {right, bottom}};
  TKivPath path;
  // Arc i is the quarter turn from i * 90 degrees around centers[i], so the order of the centres
  // must match that of the arcs.
  for (int i = 0; i < 4; ++i) path.AddArc({centers[i], radiusX, radiusY}, i * Turn / 4, Turn / 4);
  path.Close();
  return path;
}

TKivPath BezierPath(std::span<const TPoint> points, bool closed, bool continuous) {
  TKivPath path;
  // Continuous curves share their end points, so 7 points give two curves; separate ones need 8.
  // Points left over at the end are ignored.
  for (; points.size() >= 4; points = points.subspan(continuous ? 3 : 4)) {
    if (path.IsEmpty() || !continuous) {
      // Each separate curve is a subpath of its own and is closed before the next one begins.
      if (closed && !path.IsEmpty()) path.Close();
      path.MoveTo(At(points[0]));
    }
    path.CurveTo(At(points[1]), At(points[2]), At(points[3]));
  }
  if (closed && !path.IsEmpty()) path.Close();
  return path;
}

TKivFigure Outlined(TKivPath path) { return {.Outline = std::move(path)}; }

TKivFigure Filled(TKivPath path, const TRect& bounds) {
  // The anchor is the corner of the box, without the half pixel by which some fills reach beyond
  // it.
  return {.Fill = std::move(path), .Bounds = bounds, .Anchor = {bounds.Left, bounds.Top}};
}

TKivFigure FilledAndOutlined(TKivPath path, const TRect& bounds) {
  TKivFigure figure = Filled(std::move(path), bounds);
  // The outline is a copy of the fill, so both follow exactly the same path.
  figure.Outline = figure.Fill;
  return figure;
}

TKivFigure Curved(TKivFigure figure) {
  figure.Curved = true;
  return figure;
}

TKivFigure WithRule(TKivFigure figure, bool nonZeroWinding) {
  figure.EvenOdd = !nonZeroWinding;
  return figure;
}

}  // namespace

void TKivCustomCanvas::DoLineTo(int x, int y) { DoLine(PenPos.X, PenPos.Y, x, y); }

void TKivCustomCanvas::DoLine(int x1, int y1, int x2, int y2) {
  DrawFigure(Outlined(PolylinePath(std::array<TPoint, 2>{{{x1, y1}, {x2, y2}}}, false)));
}

void TKivCustomCanvas::DoPolyline(std::span<const TPoint> points) {
  DrawFigure(Outlined(PolylinePath(points, false)));
}

void TKivCustomCanvas::Arc(int x1, int y1, int x2, int y2, int start, int sweep) {
  TKivFigure figure;
  // Unlike pies and chords, an arc in a flat box is not dropped: AddRayArc handles that case
  // itself.
  AddRayArc(figure.Outline, EllipseIn(DeviceRect({x1, y1, x2, y2})), start, sweep);
  DrawFigure(figure);
}

// The margin of 0.5 makes a box from 10 to 12 reach from 9.5 to 12.5, which covers three pixels.
void TKivCustomCanvas::DoRectangleFill(const TRect& rect) { DrawFigure(Filled(RectPath(rect, 0.5), rect)); }
void TKivCustomCanvas::DoRectangle(const TRect& rect) { DrawFigure(Outlined(FramePath(rect, Pen().Width))); }

void TKivCustomCanvas::DoEllipseFill(const TRect& rect) {
  DrawFigure(Curved(Filled(EllipsePath(EllipseIn(rect, 0.5)), rect)));
}

void TKivCustomCanvas::DoEllipse(const TRect& rect) {
  // With esInside, a pen 4 wide shrinks the radii by 1.5, so the stroke stays within the edge
  // pixels. Otherwise the stroke is centred on the edge.
  const double inset = EllipseStroke == esInside && Pen().Width > 1 ? (Pen().Width - 1) / 2.0 : 0;
  DrawFigure(Outlined(EllipsePath(EllipseIn(rect, -inset))));
}

void TKivCustomCanvas::DoPolygonFill(std::span<const TPoint> points) {
  // NonZeroWinding decides whether parts that the polygon goes around twice are filled.
  DrawFigure(WithRule(Filled(PolylinePath(points, true), BoundsOf(points)), NonZeroWinding));
}

void TKivCustomCanvas::DoPolygon(std::span<const TPoint> points) {
  DrawFigure(Outlined(PolylinePath(points, true)));
}

void TKivCustomCanvas::DoRadialPie(const TRect& rect, int start, int sweep) {
  DrawFigure(Curved(FilledAndOutlined(SectorPath(rect, start, sweep, true), rect)));
}

void TKivCustomCanvas::DoChord(const TRect& rect, int start, int sweep) {
  DrawFigure(Curved(FilledAndOutlined(SectorPath(rect, start, sweep, false), rect)));
}

void TKivCustomCanvas::DoRoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight) {
  const TKivEllipse largest = EllipseIn(rect);
  // A corner ellipse 11 wide gives a radius of 5, but never more than half the box. A width or
  // height of 1 or less leaves no radius, and a plain rectangle is drawn instead.
  const double radiusX = std::min((ellipseWidth - 1.0) / 2, largest.RadiusX);
  const double radiusY = std::min((ellipseHeight - 1.0) / 2, largest.RadiusY);
  if (radiusX <= 0 || radiusY <= 0) return Rectangle(rect);
  DrawFigure(FilledAndOutlined(RoundRectPath(rect, radiusX, radiusY), rect));
}

void TKivCustomCanvas::DoPolyBezier(std::span<const TPoint> points, bool filled, bool continuous) {
  // Filled curves are closed as well. Their bounds are taken from all the points, control points
  // included, so the box can be larger than the shape.
  TKivPath path = BezierPath(points, filled, continuous);
  DrawFigure(filled ? WithRule(FilledAndOutlined(std::move(path), BoundsOf(points)), NonZeroWinding)
                    : Outlined(std::move(path)));
}

}  // namespace kiv
