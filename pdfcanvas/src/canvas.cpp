/*
 * Passes the public drawing calls on to Do methods, which a concrete canvas can replace, after
 * dropping empty images and turning rectangles into device ones. Rectangles, ellipses and polygons
 * are filled first and outlined second, so the outline lies on top. Pen, brush and font come into
 * being when first asked for. The default copy is built from GetColor and DoDraw, while text
 * raises ECanvas unless the canvas brings its own.
 */
#include <kiv/pdfcanvas/canvas.h>

#include <cmath>
#include <numbers>
#include <utility>

#include <kiv/core/scopeexit.h>

#include "boxes.h"

namespace kiv {

using namespace canvas;

namespace {

[[noreturn]] void RaiseNoText() { throw ECanvas("This canvas has no text."); }

}  // namespace

TKivPen& TKivCustomCanvas::Pen() { return FPen ? *FPen : FPen.emplace(DoCreateDefaultPen()); }
TKivBrush& TKivCustomCanvas::Brush() { return FBrush ? *FBrush : FBrush.emplace(DoCreateDefaultBrush()); }
TKivFont& TKivCustomCanvas::Font() { return FFont ? *FFont : FFont.emplace(DoCreateDefaultFont()); }

void TKivCustomCanvas::LineTo(int x, int y) {
  DoLineTo(x, y);
  // DoLineTo is given just the end point, so the position must stay at the old one until it
  // returns.
  MoveTo(x, y);
}

void TKivCustomCanvas::Line(int x1, int y1, int x2, int y2) { DoLine(x1, y1, x2, y2); }
void TKivCustomCanvas::Polyline(std::span<const TPoint> points) { DoPolyline(points); }
void TKivCustomCanvas::FillRect(const TRect& rect) { DoRectangleFill(DeviceRect(rect)); }

void TKivCustomCanvas::Rectangle(const TRect& rect) {
  // Comes before the fill, so that a pen the canvas cannot serve raises its error while nothing
  // has been drawn yet.
  CheckOutline();
  if (Brush().Style != bsClear) DoRectangleFill(DeviceRect(rect));
  if (Pen().Style != psClear) DoRectangle(DeviceRect(rect));
}

void TKivCustomCanvas::Ellipse(const TRect& rect) {
  CheckOutline();
  if (Brush().Style != bsClear) DoEllipseFill(DeviceRect(rect));
  if (Pen().Style != psClear) DoEllipse(DeviceRect(rect));
}

void TKivCustomCanvas::Polygon(std::span<const TPoint> points) {
  CheckOutline();
  if (Brush().Style != bsClear) DoPolygonFill(points);
  if (Pen().Style != psClear) DoPolygon(points);
}

void TKivCustomCanvas::RadialPie(int x1, int y1, int x2, int y2, int start, int sweep) {
  DoRadialPie(DeviceRect({x1, y1, x2, y2}), start, sweep);
}

void TKivCustomCanvas::Chord(const TRect& rect, int start, int sweep) {
  DoChord(DeviceRect(rect), start, sweep);
}

void TKivCustomCanvas::RoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight) {
  DoRoundRect(DeviceRect(rect), ellipseWidth, ellipseHeight);
}

void TKivCustomCanvas::PolyBezier(std::span<const TPoint> points, bool filled, bool continuous) {
  DoPolyBezier(points, filled, continuous);
}

void TKivCustomCanvas::FloodFill(int x, int y) { DoFloodFill(x, y); }

void TKivCustomCanvas::FloodFill(int x, int y, TKivColor color, TKivFloodStyle style) {
  DoFloodFillStyle(x, y, color, style);
}

// Without a colour of its own, the flood takes the one now under the point as the surface to fill.
void TKivCustomCanvas::DoFloodFill(int x, int y) { DoFloodFillStyle(x, y, GetColor(x, y), flSurface); }

void TKivCustomCanvas::Draw(int x, int y, const TKivCustomImage& image) {
  if (!image.IsEmpty()) DoDraw(x, y, image);
}

void TKivCustomCanvas::StretchDraw(int x, int y, int width, int height, const TKivCustomImage& image) {
  // A negative size does not mirror the image; like zero, it draws nothing.
  if (width > 0 && height > 0 && !image.IsEmpty()) DoStretchDraw(x, y, width, height, image);
}

void TKivCustomCanvas::CopyRect(int x, int y, const TKivCustomCanvas& source, const TRect& sourceRect) {
  if (!IsEmpty(sourceRect)) DoCopyRect(x, y, source, sourceRect);
}

void TKivCustomCanvas::DoCopyRect(int x, int y, const TKivCustomCanvas& source, const TRect& sourceRect) {
  const auto [width, height] = SizeOf(sourceRect);
  // The pixels are gathered in full before any is drawn, so the source may be this very canvas and
  // the two areas may overlap.
  TKivMemoryImage copy(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      copy.SetColor(column, row, source.GetColor(sourceRect.Left + column, sourceRect.Top + row));
    }
  }
  // The capture switches the mode to dmOpaque at once, so translucent pixels are copied and not
  // blended, and the scope exit brings the old mode back even if DoDraw throws.
  const TScopeExit restore([this, mode = std::exchange(DrawingMode, dmOpaque)] { DrawingMode = mode; });
  DoDraw(x, y, copy);
}

void TKivCustomCanvas::TextOut(int x, int y, std::string_view text) {
  if (TextOrigin == GetNativeTextOrigin()) return DoTextOut(x, y, text);
  // Moves the point along the text's own vertical by one ascender, down from the top to the
  // baseline or back up. Orientation counts tenths of a degree: with ascender 12 and toTop, 0 adds
  // 12 to y, and 900 adds 12 to x.
  const double drop = (TextOrigin == toTop ? 1.0 : -1.0) * DoGetTextMetrics().Ascender;
  const double angle = Font().Orientation * std::numbers::pi / 1800;
  DoTextOut(Round(x + drop * std::sin(angle)), Round(y + drop * std::cos(angle)), text);
}

void TKivCustomCanvas::DoTextOut(int, int, std::string_view) { RaiseNoText(); }
int TKivCustomCanvas::DoGetTextWidth(std::string_view) { RaiseNoText(); }
TKivTextMetric TKivCustomCanvas::DoGetTextMetrics() { RaiseNoText(); }
int TKivCustomCanvas::DoGetTextHeight(std::string_view) { return DoGetTextMetrics().Height; }

TKivImageSize TKivCustomCanvas::DoGetTextSize(std::string_view text) {
  return {DoGetTextWidth(text), DoGetTextHeight(text)};
}

}  // namespace kiv
