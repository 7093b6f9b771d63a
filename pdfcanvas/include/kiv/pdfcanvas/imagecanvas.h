#pragma once

#include <kiv/pdfcanvas/canvas.h>

namespace kiv {

// Draws into an image, which it borrows. A pixel belongs to a shape if its centre does: there is no
// anti-aliasing, and each fill or outline paints a pixel once at most. It has no text.
class TKivImageCanvas : public TKivCustomCanvas {
 public:
  explicit TKivImageCanvas(TKivCustomImage& image) : FImage(image) {}

  // Another size clears the image.
  int GetWidth() const override { return FImage.Width(); }
  int GetHeight() const override { return FImage.Height(); }
  void SetWidth(int width) override { FImage.SetSize(width, GetHeight()); }
  void SetHeight(int height) override { FImage.SetSize(GetWidth(), height); }

  // SetColor stores the colour as it is, whatever the clip and the drawing mode.
  TKivColor GetColor(int x, int y) const override;
  void SetColor(int x, int y, TKivColor color) override;

  void DrawFigure(const TKivFigure& figure) override;
  void GradientFill(const TRect& rect, TKivColor start, TKivColor end,
                    TKivGradientDirection direction) override;

  // A box around all that was drawn since the last reset, or EmptyBox.
  const TRect& DirtyBox() const { return FDirtyBox; }
  void ResetDirtyBox() { FDirtyBox = EmptyBox; }

 protected:
  void DoFloodFillStyle(int x, int y, TKivColor color, TKivFloodStyle style) override;
  void DoDraw(int x, int y, const TKivCustomImage& image) override;
  void DoStretchDraw(int x, int y, int width, int height, const TKivCustomImage& image) override;

 private:
  class TPainter;

  TKivCustomImage& FImage;
  TRect FDirtyBox = EmptyBox;
};

}  // namespace kiv
