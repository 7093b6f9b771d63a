// Drawing raster images, sampled bilinearly.

#include <kiv/core/arithmetic.h>

#include "backend/imagerow.h"
#include "soft/canvas.h"
#include "soft/imageplane.h"

namespace kivsvg {
namespace {

// The point must lie inside the image.
TPixel Sample(const TPlane& image, TSVGPoint point) {
  // Pixel centres lie at half coordinates, hence the shift by 0.5: a point at X 3.2 becomes 2.7,
  // so left is 2 and rest.X is 0.7, and columns 2 and 3 weigh 0.3 and 0.7.
  const int left = kiv::Floor(point.X - 0.5);
  const int top = kiv::Floor(point.Y - 0.5);
  const TSVGPoint rest{point.X - 0.5 - left, point.Y - 0.5 - top};
  TPixelMean mean;
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      // Within half a pixel of an edge one neighbour falls outside, so the edge pixel stands in
      // for it: at X 0.2 left is -1, and both columns read column 0.
      const TPixel pixel = *image.At(std::clamp(left + i, 0, image.Box().Right - 1),
                                     std::clamp(top + j, 0, image.Box().Bottom - 1));
      mean.Add(pixel, (i == 0 ? 1 - rest.X : rest.X) * (j == 0 ? 1 - rest.Y : rest.Y));
    }
  }
  return mean.Mean();
}

}  // namespace

TPlane PlaneOf(const ISVGImageSource& image, TMemoryAccount& account) {
  const TPixelBox box{0, 0, image.GetWidth(), image.GetHeight()};
  if (box.IsEmpty()) return {};
  if (const auto* source = dynamic_cast<const TSVGImageSource*>(&image)) {
    // The plane borrows these pixels, so the image must outlive it and nothing may write through
    // it.
    return {box, const_cast<TPixel*>(source->Image().Pixels().data())};
  }
  TPlane plane(box, account);
  TSVGColorArray row(box.Width());
  for (int y = 0; y < box.Bottom; ++y) {
    SVGReadImageRow(image, y, row);
    std::ranges::transform(row, plane.At(0, y), ToPixel);
  }
  return plane;
}

void TCanvas::DrawImage(const ISVGImageSource& image, const TSVGRect& destination, const TSVGMatrix& matrix,
                        double opacity) {
  const TSVGClipMask& clip = FClips.back();
  const TPixelBox box = clip.Box.Touched(destination.Transform(matrix)).Intersect(FLayers.back().Limit);
  const double width = image.GetWidth();
  const double height = image.GetHeight();
  opacity = ClampToUnit(opacity);
  if (box.IsEmpty() || width < 1 || height < 1 || opacity == 0) return;

  // From image pixels to user space: 200 pixels across a destination 50 wide from 10 scale by
  // 0.25, so column 100 lands at 35.
  const TSVGMatrix toUser{
      destination.Width() / width, 0, 0, destination.Height() / height, destination.Left, destination.Top};
  TSVGMatrix toImage;
  if (!toUser.Compose(matrix).Invert(toImage)) return;

  GiveBackRoomAhead();
  const TPlane source = PlaneOf(image, FAccount);
  TPlane& plane = Surface(box);
  for (int y = box.Top; y < box.Bottom; ++y) {
    const uint8_t* const mask = clip.At(box.Left, y, box.Width(), FClipRow);
    plane.Open(y, box.Left, box.Right, FAccount);
    for (int x = box.Left; x < box.Right; ++x) {
      const int coverage = mask ? mask[x - box.Left] : 255;
      const TSVGPoint point = toImage.Transform({x + 0.5, y + 0.5});
      // Written as a negated test so that a NaN is skipped too; what passes meets the precondition
      // of Sample.
      if (coverage == 0 || !(point.X >= 0 && point.X < width && point.Y >= 0 && point.Y < height)) continue;
      const TPixel color = Sample(source, point);
      // Alpha 40000 at opacity 0.5 under coverage 51 is laid with 51 * 20000 / 255 = 4000.
      BlendPixel(*plane.At(x, y), color, ToChannel(coverage * (color.Alpha * opacity) / 255), Interpolation);
    }
  }
}

}  // namespace kivsvg
