/*
 * Draws figures, gradients, flood fills and images on the pixels of an image. Each drawing method
 * first works out which pixels to touch, clipped to DrawableBox, and then hands them to a TPainter
 * with a function that gives their colours. The painter applies the drawing mode and widens
 * FDirtyBox. SetColor goes past the painter: it stores the colour as it is, but widens the box
 * too.
 */
#include <kiv/pdfcanvas/imagecanvas.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "boxes.h"
#include "brushlayout.h"
#include "raster/region.h"

namespace kiv {

using namespace canvas;

// Puts colours on pixels that lie within DrawableBox, by the drawing mode.
class TKivImageCanvas::TPainter {
 public:
  explicit TPainter(TKivImageCanvas& canvas) : FCanvas(canvas) {}

  // `colorAt(x, y, old colour)` gives a colour, or std::nullopt to leave the pixel alone.
  void Paint(const TRun& run, const auto& colorAt) {
    // The whole run counts as dirty even if `colorAt` leaves pixels alone: the box may be too
    // large but must not miss a change.
    Enclose(FCanvas.FDirtyBox, {run.Left, run.Y, run.Right, run.Y});
    const std::span<TKivColor> row = FCanvas.FImage.Row(run.Y);
    for (int x = run.Left; x <= run.Right; ++x) {
      if (const std::optional<TKivColor> color = colorAt(x, run.Y, row[x])) row[x] = Combine(row[x], *color);
    }
  }

  void Paint(const TRegion& region, const auto& colorAt) {
    for (const TRun& run : region) Paint(run, colorAt);
  }

  void Paint(const TRect& box, const auto& colorAt) {
    for (int y = box.Top; y <= box.Bottom; ++y) Paint(TRun{y, box.Left, box.Right}, colorAt);
  }

  void PaintWithPen(const TRegion& region) {
    const TKivPen& pen = FCanvas.Pen();
    // The pen mode works on the old colour first; the drawing mode then combines the result with
    // that same old colour.
    Paint(region, [&](int, int, TKivColor old) { return PenModeColor(pen.Mode, pen.Color, old); });
  }

  void PaintWithBrush(const TRegion& region, const TKivFigure& figure) {
    const TKivBrush& brush = FCanvas.Brush();
    // DrawFigure has checked this already, but flood fills come here directly.
    if (DrawsNothing(brush)) return;
    switch (brush.Style) {
      case bsSolid:
        return PaintWhere(region, brush.Color, [](int, int) { return true; });
      case bsPattern:
        return PaintWhere(region, brush.Color, [&](int x, int y) { return PatternCovers(brush, x, y); });
      case bsImage:
        return PaintTiles(region, brush, TileOrigin(figure, FCanvas));
      default:
        return PaintHatch(region, brush.Color, HatchOf(brush.Style, figure, FCanvas));
    }
  }

 private:
  // Custom mode without a handler falls through to the opaque case, where the colour replaces the
  // old one whatever its alpha.
  TKivColor Combine(TKivColor old, TKivColor color) const {
    if (FCanvas.DrawingMode == dmAlphaBlend) return AlphaOver(color, old);
    if (FCanvas.DrawingMode == dmCustom && FCanvas.OnCombineColors)
      return FCanvas.OnCombineColors(old, color);
    color.Alpha = AlphaOpaque;
    return color;
  }

  void PaintWhere(const TRegion& region, TKivColor color, const auto& covers) {
    Paint(region,
          [&](int x, int y, TKivColor) { return covers(x, y) ? std::optional(color) : std::nullopt; });
  }

  void PaintHatch(const TRegion& region, TKivColor color, const std::vector<THatchLines>& hatch) {
    PaintWhere(region, color, [&](int x, int y) {
      // A pixel on lines of two directions is still painted once, so blending does not darken the
      // crossings. With a spacing of 8, the levels -8, 0 and 8 are on a line and 3 is not.
      return std::ranges::any_of(
          hatch, [=](const THatchLines& lines) { return lines.Level(x, y) % lines.Spacing == 0; });
    });
  }

  void PaintTiles(const TRegion& region, const TKivBrush& brush, TPoint origin) {
    const TKivCustomImage& tile = *brush.Image;
    // The coordinates are taken as 64 bits so that subtracting the origin cannot overflow.
    // FloorMod keeps the result positive before the origin: with a tile 10 wide and an origin of
    // 3, x = 1 gives -2 and so column 8.
    Paint(region, [&](int64_t x, int64_t y, TKivColor) {
      const auto row = static_cast<int>(FloorMod(y - origin.Y, tile.Height()));
      TKivColor color = tile.Row(row)[FloorMod(x - origin.X, tile.Width())];
      // The two alphas multiply as shares of opaque: half of a half gives a quarter. The product
      // of two 16-bit values still fits in 32 bits.
      color.Alpha = static_cast<uint16_t>(uint32_t{color.Alpha} * brush.Color.Alpha / AlphaOpaque);
      return color;
    });
  }

  TKivImageCanvas& FCanvas;
};

// Pixels outside the image read as transparent, and SetColor ignores them.
TKivColor TKivImageCanvas::GetColor(int x, int y) const {
  return Contains(BoxAt(0, 0, FImage.Size()), x, y) ? FImage.GetColor(x, y) : colTransparent;
}

void TKivImageCanvas::SetColor(int x, int y, TKivColor color) {
  if (!Contains(BoxAt(0, 0, FImage.Size()), x, y)) return;
  FImage.SetColor(x, y, color);
  Enclose(FDirtyBox, {x, y, x, y});
}

void TKivImageCanvas::DrawFigure(const TKivFigure& figure) {
  const TRect limits = DrawableBox(*this);
  TPainter painter(*this);
  // The fill comes first so that the outline lies on top of it. Testing the brush here saves
  // working out a region that would not be painted.
  if (!DrawsNothing(Brush())) painter.PaintWithBrush(FillRegion(figure.Fill, figure.EvenOdd, limits), figure);
  if (Pen().Style != psClear && Pen().Mode != pmNop && !figure.Outline.IsEmpty()) {
    painter.PaintWithPen(StrokeRegion(figure.Outline, Pen(), limits));
  }
}

void TKivImageCanvas::GradientFill(const TRect& rect, TKivColor start, TKivColor end,
                                   TKivGradientDirection direction) {
  const TRect box = DeviceRect(rect);
  const bool vertical = direction == gdVertical;
  const double first = vertical ? box.Top : box.Left;
  // At least 1, so that a box one pixel long does not divide by zero.
  const double length = std::max(1.0, (vertical ? box.Bottom : box.Right) - first);
  TPainter(*this).Paint(Intersection(box, DrawableBox(*this)), [&](int x, int y, TKivColor) {
    // The share is measured over the whole box, not its visible part, so clipping does not shift
    // the colours. From 10 to 20, position 15 gives 0.5, and 20 gives exactly the end colour.
    const double share = ((vertical ? y : x) - first) / length;
    const auto mix = [share](int from, int to) { return Round<uint16_t>(from + (to - from) * share); };
    return TKivColor{mix(start.Red, end.Red), mix(start.Green, end.Green), mix(start.Blue, end.Blue),
                     start.Alpha};
  });
}

void TKivImageCanvas::DoFloodFillStyle(int x, int y, TKivColor color, TKivFloodStyle style) {
  // The region is complete before any pixel is painted, so the new colours cannot affect how far
  // the flood reaches.
  const TRegion region = FloodedRegion(FImage, {x, y}, color, style, DrawableBox(*this));
  TPainter(*this).PaintWithBrush(region, FloodFigure({x, y}));
}

void TKivImageCanvas::DoDraw(int x, int y, const TKivCustomImage& image) {
  // Drawing the image onto itself would read pixels that are already overwritten, so a copy is the
  // source. The copy is another object, which ends the recursion.
  if (&image == &FImage) return DoDraw(x, y, TKivMemoryImage(image));
  TPainter(*this).Paint(Intersection(BoxAt(x, y, image.Size()), DrawableBox(*this)),
                        [&](int column, int row, TKivColor) { return image.Row(row - y)[column - x]; });
}

void TKivImageCanvas::DoStretchDraw(int x, int y, int width, int height, const TKivCustomImage& image) {
  const TRect box = Intersection(BoxAt(x, y, {width, height}), DrawableBox(*this));
  if (IsEmpty(box)) return;
  const TKivBilinearInterpolation bilinear;
  const IKivInterpolation& interpolation = Interpolation ? *Interpolation : bilinear;
  // Only the visible part is sampled, though at the scale of the full size. With x = -50, a width
  // of 200 and a drawable box from 0 to 99, this is 100 wide and sampling starts at column 50.
  TKivMemoryImage visible(SizeOf(box).Width, SizeOf(box).Height);
  for (int row = 0; row < visible.Height(); ++row) {
    interpolation.SampleRow(image, {width, height}, {box.Left - x, box.Top - y + row}, visible.Row(row));
  }
  // Going through DoDraw applies the drawing mode to the stretched pixels as well.
  DoDraw(box.Left, box.Top, visible);
}

}  // namespace kiv
