#pragma once

#include <kiv/pdfcanvas/imagecanvas.h>

namespace kiv {

// The pixels that changed, opaque, in the smallest box around them; the others are transparent.
struct TShadowPatch {
  TPoint Corner;
  TKivMemoryImage Image;
};

// A raster copy of a page, white at first. Snapshots and patches cost only as much as was drawn.
class TPDFCanvasShadow {
 public:
  TPDFCanvasShadow(int width, int height) : FImage(width, height) { FImage.Fill(colWhite); }

  const TKivCustomImage& Image() const { return FImage; }
  TKivCustomCanvas& Canvas() { return FCanvas; }

  // Gives the canvas, with the pen, brush and settings of `model`.
  TKivCustomCanvas& CanvasLike(TKivCustomCanvas& model);

  void TakeSnapshot();
  TShadowPatch ChangesSinceSnapshot() const;

 private:
  TKivMemoryImage FImage;
  TKivMemoryImage FSnapshot;  // Once taken, it differs from the image only within the canvas's dirty box.
  TKivImageCanvas FCanvas{FImage};
};

}  // namespace kiv
