// Keeping page and shadow in step, and the operations that read the page.

#include <kiv/pdfcanvas/kivpdfcanvas.h>

#include "boxes.h"
#include "pdf/shadow.h"
#include "raster/region.h"

namespace kiv {

using namespace canvas;

namespace {

// One rectangle for each run.
TKivFigure RegionFigure(const TRegion& region, TPoint seed) {
  // The bounds must grow with the runs, since a brush that is not solid is laid out over them.
  TKivFigure figure = FloodFigure(seed);
  for (const TRun& run : region) {
    const TRect box{run.Left, run.Y, run.Right, run.Y};
    figure.Fill.AddRect(box, 0.5);
    Enclose(figure.Bounds, box);
  }
  return figure;
}

}  // namespace

void TPDFCanvas::SetShadow(bool shadow) {
  FShadowWanted = shadow;
  UpdateShadow();
}

void TPDFCanvas::UpdateShadow() {
  // A shadow of another size is dropped along with its pixels; the new one starts without the
  // earlier drawings.
  if (FShadow && (!FShadowWanted || FShadow->Image().Size() != TKivImageSize{FWidth, FHeight}))
    FShadow.reset();
  if (!FShadow && FShadowWanted && FWidth > 0 && FHeight > 0) {
    FShadow = std::make_unique<TPDFCanvasShadow>(FWidth, FHeight);
  }
}

// Tests the wish and not the shadow itself, which is missing while the canvas has no area. Callers
// must still check FShadow.
void TPDFCanvas::NeedShadow() const {
  if (!FShadowWanted) throw EPDFCanvas(SErrNeedsShadow);
}

// Relies on the order of the pen modes: those from pmAnd on are treated as needing the pixels
// beneath.
bool TPDFCanvas::PenReadsPage() { return Pen().Style != psClear && Pen().Mode >= pmAnd; }

void TPDFCanvas::CheckOutline() {
  if (PenReadsPage()) NeedShadow();
}

// The frame of every drawing that the shadow repeats. A patch is drawn on the shadow alone, and the page gets
// the pixels that it changed.
void TPDFCanvas::DrawBoth(bool asPatch, const std::function<void()>& onPage,
                          const std::function<void(TKivCustomCanvas&)>& onShadow) {
  // Both checks come before any drawing, so a failure here leaves page and shadow alike.
  if (asPatch) NeedShadow();
  NeedPage();
  if (!asPatch) onPage();
  if (!FShadow) return;

  // The snapshot has to precede the drawing, because the patch is the difference between the two.
  if (asPatch) FShadow->TakeSnapshot();
  onShadow(FShadow->CanvasLike(*this));
  if (asPatch) WritePatch();
}

void TPDFCanvas::WritePatch() {
  const auto [corner, image] = FShadow->ChangesSinceSnapshot();
  // Needs no clip or blending of its own, since the pixels are already the finished result. The
  // mask leaves the unchanged ones on the page as they are.
  if (!image.IsEmpty()) PlaceImage(AddImage(image, true), corner.X, corner.Y, image.Width(), image.Height());
}

TKivColor TPDFCanvas::GetColor(int x, int y) const {
  if (!FShadowWanted) throw EPDFCanvas(SErrCannotReadPixels);
  // A canvas without area has no shadow to read, so it reports colTransparent.
  return FShadow ? FShadow->Canvas().GetColor(x, y) : colTransparent;
}

void TPDFCanvas::SetColor(int x, int y, TKivColor color) {
  TKivFigure pixel{.Bounds = {x, y, x, y}};
  pixel.Fill.AddRect(pixel.Bounds, 0.5);
  DrawBoth(
      false, [&] { FillShape(pixel, {.Color = color}); },
      [&](TKivCustomCanvas& shadow) { shadow.SetColor(x, y, color); });
}

void TPDFCanvas::DoFloodFill(int x, int y) {
  // Checked ahead of the inherited method, whose GetColor would raise the error about reading
  // pixels instead.
  NeedShadow();
  TKivCustomCanvas::DoFloodFill(x, y);
}

void TPDFCanvas::DoFloodFillStyle(int x, int y, TKivColor color, TKivFloodStyle style) {
  NeedShadow();
  if (!FShadow || Brush().Style == bsClear) return;
  // The region is found on the shadow, but DrawFigure then paints it on both, which keeps them in
  // step.
  const TRegion region = FloodedRegion(FShadow->Image(), {x, y}, color, style, DrawableBox(*this));
  DrawFigure(RegionFigure(region, {x, y}));
}

}  // namespace kiv
