// The page and its graphics state. Every drawing happens in a graphics scope of its own, so the page is
// always left in the state in which it was found.

#include <kiv/pdfcanvas/kivpdfcanvas.h>

#include "boxes.h"
#include "pdf/canvasfont.h"
#include "pdf/color.h"
#include "pdf/shadow.h"

namespace kiv {

using namespace canvas;

// The page may be null; drawing then raises SErrNoPage until SetPage supplies one.
TPDFCanvas::TPDFCanvas(TPDFDocument& document, TPDFPage* page) : FDocument(document) { SetPage(page); }
TPDFCanvas::~TPDFCanvas() = default;

void TPDFCanvas::SetPage(TPDFPage* page) {
  FPage = page;
  if (page) {
    // The unit has to be set before the paper is measured, as the canvas takes its size in pixels.
    // Without a page the former size stays.
    page->SetUnitOfMeasure(uomPixels);
    FWidth = Round(page->Paper().Width);
    FHeight = Round(page->Paper().Height);
  }
  // The shadow shows what was drawn on the former page, so it goes even if the size is the same,
  // where UpdateShadow alone would keep it.
  FShadow.reset();
  UpdateShadow();
}

void TPDFCanvas::SetWidth(int width) {
  FWidth = width;
  UpdateShadow();
}

void TPDFCanvas::SetHeight(int height) {
  FHeight = height;
  UpdateShadow();
}

void TPDFCanvas::DrawFigure(const TKivFigure& figure) {
  const bool fills = !figure.Fill.IsEmpty() && Brush().Style != bsClear;
  const bool strokes = !figure.Outline.IsEmpty() && Pen().Style != psClear;
  if (!fills && !strokes) return;
  const auto onPage = [&] {
    if (fills) FillShape(figure, Brush());
    if (strokes) StrokeShape(figure.Outline);
  };
  // If the pen needs the pixels beneath it, the whole figure goes through the shadow as a patch,
  // its fill included, because the outline must combine with the fresh fill.
  DrawBoth(DrawingMode == dmCustom || (strokes && PenReadsPage()), std::ref(onPage),
           [&](TKivCustomCanvas& shadow) { shadow.DrawFigure(figure); });
}

void TPDFCanvas::GradientFill(const TRect& rect, TKivColor start, TKivColor end,
                              TKivGradientDirection direction) {
  const auto onPage = [&] {
    const TRect box = DeviceRect(rect);
    // An axis without length would paint nothing.
    const TPDFPoint last = direction == gdVertical
                               ? ToPageSpace(box.Left, std::max<double>(box.Bottom, box.Top + 1.0))
                               : ToPageSpace(std::max<double>(box.Right, box.Left + 1.0), box.Top);
    const TPDFGraphicsScope scope(*FPage);
    SetShapeState({.FillAlpha = start.Alpha});
    // A shading paints everything inside the current clip, so this clip is what confines it to the
    // box.
    ClipTo(box);
    FPage->PaintShading(FDocument.AddShading(
        {.Start = ToPageSpace(box.Left, box.Top), .End = last, .Stops = {{0, ARGB(start)}, {1, ARGB(end)}}}));
  };
  DrawBoth(DrawingMode == dmCustom, onPage,
           [&](TKivCustomCanvas& shadow) { shadow.GradientFill(rect, start, end, direction); });
}

TPDFPage& TPDFCanvas::NeedPage() const {
  if (!FPage) throw EPDFCanvas(SErrNoPage);
  return *FPage;
}

// Canvas coordinates grow downwards. On a page with its origin at the bottom and FHeight 800, y 10
// becomes 790.
double TPDFCanvas::PageY(double y) const {
  return FDocument.Options.Contains(poPageOriginAtTop) ? y : FHeight - y;
}

// For what the page writes as it is.
TPDFPoint TPDFCanvas::ToPageSpace(double x, double y) const { return FPage->ToPageSpace(x, PageY(y)); }

// Only lays the path down; the caller must follow with a fill, stroke or clip. A curve's end comes
// first in the segment but last in the page's call.
void TPDFCanvas::WritePath(const TKivPath& path) {
  for (const auto& [kind, end, first, second] : path.Segments) {
    switch (kind) {
      case skMove:
        FPage->MoveTo(end.X, PageY(end.Y));
        break;
      case skLine:
        FPage->LineTo(end.X, PageY(end.Y));
        break;
      case skCurve:
        FPage->CubicCurveTo(first.X, PageY(first.Y), second.X, PageY(second.Y), end.X, PageY(end.Y));
        break;
      case skClose:
        FPage->ClosePath();
        break;
    }
  }
}

// A clip can only shrink the one in force, and restoring the graphics state is what lifts it, so
// call this inside a graphics scope.
void TPDFCanvas::ClipTo(const TKivPath& path, bool evenOdd) {
  WritePath(path);
  evenOdd ? FPage->ClipPathEvenOdd() : FPage->ClipPath();
}

void TPDFCanvas::ClipTo(const TRect& rect) {
  TKivPath path;
  path.AddRect(rect, 0.5);
  ClipTo(path);
}

// Starts a graphics scope off with the canvas's clip and the transparency that the drawing mode allows.
void TPDFCanvas::SetShapeState(TShapeState state) {
  if (Clipping) ClipTo(DeviceRect(ClipRect));
  // Outside dmAlphaBlend the alphas fall back to their defaults, but the blend mode stays, since
  // pmInvert depends on it in any drawing mode.
  if (DrawingMode != dmAlphaBlend) state = {.BlendMode = state.BlendMode};
  if (state != TShapeState{}) FPage->SetGraphicsState(StateIndex(state));
}

int TPDFCanvas::StateIndex(const TShapeState& state) {
  // The indices belong to the document and not to a page, so the cache outlives a change of page
  // and equal states share one entry.
  if (const int* index = FindValue(FStateCache, state)) return *index;
  // The right side is evaluated first, so if adding the state throws, the cache keeps no entry for
  // it.
  return FStateCache[state] =
             FDocument.AddGraphicsState({.FillAlpha = state.FillAlpha / double{AlphaOpaque},
                                         .StrokeAlpha = state.StrokeAlpha / double{AlphaOpaque},
                                         .BlendMode = state.BlendMode});
}

}  // namespace kiv
