/*
 * Keeps a raster copy of the page and works out what a drawing changed on it. TakeSnapshot comes
 * first, then the drawing, then ChangesSinceSnapshot, with the canvas's dirty box limiting the
 * work of both.
 */
#include "pdf/shadow.h"

#include <algorithm>

#include "boxes.h"

namespace kiv {

using namespace canvas;

TKivCustomCanvas& TPDFCanvasShadow::CanvasLike(TKivCustomCanvas& model) {
  static_cast<TKivCanvasSettings&>(FCanvas) = model;
  FCanvas.Pen() = model.Pen();
  FCanvas.Brush() = model.Brush();
  return FCanvas;
}

void TPDFCanvasShadow::TakeSnapshot() {
  // The full copy is made once. Later, image and snapshot differ at most inside the dirty box, so
  // copying that is enough.
  if (FSnapshot.IsEmpty()) FSnapshot = FImage;
  const TRect dirty = FCanvas.DirtyBox();
  for (int y = dirty.Top; y <= dirty.Bottom; ++y) {
    std::copy_n(&FImage.Row(y)[dirty.Left], SizeOf(dirty).Width, &FSnapshot.Row(y)[dirty.Left]);
  }
  // From here on the box covers just what is drawn after the snapshot.
  FCanvas.ResetDirtyBox();
}

TShadowPatch TPDFCanvasShadow::ChangesSinceSnapshot() const {
  const auto changed = [&](int x, int y) { return FImage.Row(y)[x] != FSnapshot.Row(y)[x]; };
  const TRect dirty = FCanvas.DirtyBox();
  TRect box = EmptyBox;
  for (int y = dirty.Top; y <= dirty.Bottom; ++y) {
    for (int x = dirty.Left; x <= dirty.Right; ++x) {
      if (changed(x, y)) Enclose(box, {x, y, x, y});
    }
  }

  TShadowPatch patch{{box.Left, box.Top}, {SizeOf(box).Width, SizeOf(box).Height}};
  for (int y = box.Top; y <= box.Bottom; ++y) {
    for (int x = box.Left; x <= box.Right; ++x) {
      TKivColor color = FImage.Row(y)[x];
      // Pixels inside the box that did not change become transparent, so the patch leaves them
      // alone.
      color.Alpha = changed(x, y) ? AlphaOpaque : 0;
      patch.Image.SetColor(x - box.Left, y - box.Top, color);
    }
  }
  return patch;
}

}  // namespace kiv
