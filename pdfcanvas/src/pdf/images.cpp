/*
 * Puts images on the page, and has the shadow repeat each drawing in its own way. Pixels are split
 * into colour bytes and, where wanted, an alpha mask, then added to the document and placed by
 * their outer edges.
 */
#include <kiv/pdfcanvas/kivpdfcanvas.h>

namespace kiv {

void TPDFCanvas::DoDraw(int x, int y, const TKivCustomImage& image) {
  DrawBoth(
      DrawingMode == dmCustom, [&] { PdfImage(x, y, image.Width(), image.Height(), image, false); },
      [&](TKivCustomCanvas& shadow) { shadow.Draw(x, y, image); });
}

void TPDFCanvas::DoStretchDraw(int x, int y, int width, int height, const TKivCustomImage& image) {
  const auto onPage = [&] {
    // Without an interpolation the source pixels are stored as they are and the viewer is asked to
    // smooth them. Otherwise the stretched image is computed here and stored at its final size.
    if (!Interpolation) return PdfImage(x, y, width, height, image, true);
    TKivMemoryImage stretched(width, height);
    for (int row = 0; row < height; ++row) {
      Interpolation->SampleRow(image, stretched.Size(), {0, row}, stretched.Row(row));
    }
    PdfImage(x, y, width, height, stretched, false);
  };
  DrawBoth(DrawingMode == dmCustom, onPage,
           [&](TKivCustomCanvas& shadow) { shadow.StretchDraw(x, y, width, height, image); });
}

void TPDFCanvas::PdfImage(int x, int y, int width, int height, const TKivCustomImage& image,
                          bool interpolate) {
  const TPDFGraphicsScope scope(*FPage);
  // Sets no transparency, as the alpha travels in the image's mask; the canvas's clip still
  // applies.
  SetShapeState({});
  PlaceImage(AddImage(image, DrawingMode == dmAlphaBlend, interpolate), x, y, width, height);
}

int TPDFCanvas::AddImage(const TKivCustomImage& image, bool withAlpha, bool interpolate) {
  const std::span<const TKivColor> pixels = image.Pixels();
  TBytes rgb(3 * pixels.size());
  // The mask stays empty if alpha is not wanted or no pixel needs it, and the loop that fills it
  // then does nothing.
  TBytes mask(withAlpha && image.HasTranslucentPixel() ? pixels.size() : 0);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = NarrowChannel(pixels[i].Red);
    rgb[3 * i + 1] = NarrowChannel(pixels[i].Green);
    rgb[3 * i + 2] = NarrowChannel(pixels[i].Blue);
  }
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = NarrowChannel(pixels[i].Alpha);
  return FDocument.AddRawImage(image.Width(), image.Height(), rgb, mask, interpolate);
}

// Covers the pixels from (x, y) on, to their outer edges.
void TPDFCanvas::PlaceImage(int image, double x, double y, int width, int height) {
  // The image is placed by its bottom edge: with y 10 and height 5 it covers pixels 10 to 14, so
  // that edge is at 14.5.
  FPage->DrawImage(x - 0.5, PageY(y + height - 0.5), width, height, image);
}

}  // namespace kiv
