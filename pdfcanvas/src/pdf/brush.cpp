// A brush that is not solid is drawn over the box around the shape, with the shape as the clip.

#include <kiv/pdfcanvas/kivpdfcanvas.h>

#include "boxes.h"
#include "brushlayout.h"
#include "pdf/color.h"

namespace kiv {

using namespace canvas;

namespace {

// Opaque where it covers: the brush's alpha comes from the graphics state.
TKivMemoryImage PatternImage(const TKivBrush& brush) {
  TKivMemoryImage image(BrushPatternSize, BrushPatternSize);
  TKivColor color = brush.Color;
  for (int y = 0; y < BrushPatternSize; ++y) {
    for (int x = 0; x < BrushPatternSize; ++x) {
      color.Alpha = PatternCovers(brush, x, y) ? AlphaOpaque : 0;
      image.SetColor(x, y, color);
    }
  }
  return image;
}

// Adds each of the lines that meets the box, from one side of it to the opposite one.
void AddHatchLines(TKivPath& path, const THatchLines& lines, const TRect& box) {
  const auto [lowest, highest] =
      std::minmax({lines.Level(box.Left, box.Top), lines.Level(box.Right, box.Top),
                   lines.Level(box.Left, box.Bottom), lines.Level(box.Right, box.Bottom)});
  for (int64_t level = lowest + FloorMod(-lowest, lines.Spacing); level <= highest; level += lines.Spacing) {
    const auto sum = static_cast<double>(level + lines.Offset);
    const auto inRow = [&](double y) { return TKivPathPoint{sum, y}; };
    const auto inColumn = [&](double x) { return TKivPathPoint{x, (sum - lines.A * x) / lines.B}; };
    path.MoveTo(lines.B == 0 ? inRow(box.Top) : inColumn(box.Left));
    path.LineTo(lines.B == 0 ? inRow(box.Bottom) : inColumn(box.Right));
  }
}

}  // namespace

void TPDFCanvas::FillShape(const TKivFigure& figure, const TKivBrush& brush) {
  if (DrawsNothing(brush) || (brush.Style != bsSolid && IsEmpty(WorkingBox(figure.Bounds)))) return;
  const TPDFGraphicsScope scope(*FPage);
  SetShapeState({.FillAlpha = brush.Color.Alpha, .StrokeAlpha = brush.Color.Alpha});
  switch (brush.Style) {
    case bsSolid:
      FPage->SetFillColor(ARGB(brush.Color));
      WritePath(figure.Fill);
      return figure.EvenOdd ? FPage->FillEvenOddPath() : FPage->FillPath();
    case bsImage:
      return FillWithTiles(figure, AddImage(*brush.Image, DrawingMode == dmAlphaBlend),
                           TileOrigin(figure, *this));
    case bsPattern:
      return FillWithTiles(figure, AddImage(PatternImage(brush), true), {});
    default:
      return FillWithHatch(figure, brush);
  }
}

void TPDFCanvas::FillWithHatch(const TKivFigure& figure, const TKivBrush& brush) {
  TKivPath hatch;
  for (const THatchLines& lines : HatchOf(brush.Style, figure, *this)) {
    AddHatchLines(hatch, lines, WorkingBox(figure.Bounds));
  }
  if (hatch.IsEmpty()) return;
  ClipTo(figure.Fill, figure.EvenOdd);
  FPage->SetStrokeColor(ARGB(brush.Color));
  FPage->SetLineWidth(1);
  FPage->SetLineCapStyle(plcsButtCap);
  WritePath(hatch);
  FPage->StrokePath();
}

void TPDFCanvas::FillWithTiles(const TKivFigure& figure, int image, TPoint origin) {
  const int width = FDocument.Image(image).Width;
  const int height = FDocument.Image(image).Height;
  const TRect box = WorkingBox(figure.Bounds);
  const int64_t left = box.Left - FloorMod(int64_t{box.Left} - origin.X, width);
  const int64_t top = box.Top - FloorMod(int64_t{box.Top} - origin.Y, height);
  ClipTo(figure.Fill, figure.EvenOdd);
  for (int64_t y = top; y <= box.Bottom; y += height) {
    for (int64_t x = left; x <= box.Right; x += width) {
      PlaceImage(image, static_cast<double>(x), static_cast<double>(y), width, height);
    }
  }
}

// The part of the bounds that lies on the paper, with a pixel to spare on every side.
TRect TPDFCanvas::WorkingBox(const TRect& bounds) const {
  const TPDFPaper& paper = FPage->Paper();
  const auto [top, bottom] = std::minmax({PageY(0), PageY(paper.Height)});
  const TRect box = Intersection(bounds, {0, Floor(top), Ceil(paper.Width), Ceil(bottom)});
  if (IsEmpty(box)) return box;
  return {box.Left - 1, Trunc(box.Top - 1.0), Trunc(box.Right + 1.0), Trunc(box.Bottom + 1.0)};
}

}  // namespace kiv
