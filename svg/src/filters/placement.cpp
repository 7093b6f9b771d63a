// The primitives that put pixels somewhere without changing them: feFlood, feImage, feOffset, feTile and
// feDisplacementMap.

#include <kiv/core/arithmetic.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

// Returns a pointer to a member, so that the channel is chosen once and not for each pixel. Codes
// other than 0, 1 and 2 select alpha.
uint16_t TPixel::*ChannelOf(double code) {
  switch (kiv::Round(code)) {
    case 0:
      return &TPixel::Red;
    case 1:
      return &TPixel::Green;
    case 2:
      return &TPixel::Blue;
    default:
      return &TPixel::Alpha;
  }
}

}  // namespace

TPlane SVGFilterFlood(const TFilterSite& site, TPixel color, double opacity) {
  color.Alpha = ToChannel(color.Alpha * opacity);
  TPlane result = site.Result(site.Frame);
  result.ForEach([color](TPixel& pixel, int, int) { pixel = color; });
  return result;
}

TPlane SVGFilterImage(const TFilterSite& site, const TPlane& image, const TSVGRect& viewport,
                      const TSVGPreserveAspectRatio& aspectRatio) {
  const TPixelBox& extent = image.Box();
  const TSVGRect viewBox = TSVGRect::CreateSize(0, 0, extent.Right, extent.Bottom);
  TSVGMatrix toImage;
  // Pixels are looked up from the result back to the image, which needs the inverse. A viewport
  // without width, for example, has none, and the result is then empty.
  if (extent.IsEmpty() || !aspectRatio.ViewBoxTransform(viewBox, viewport).Invert(toImage)) return {};

  TPlane result = site.Result(site.Frame);
  result.ForEach([&](TPixel& pixel, int x, int y) {
    // The centre of the pixel is looked up. With an image drawn at twice its size from 0, column 3
    // gives 3.5 / 2 = 1.75 and so reads column 1.
    const TSVGPoint point = toImage.Transform({x + 0.5, y + 0.5});
    pixel = image.Pixel(kiv::Floor(point.X), kiv::Floor(point.Y));
  });
  return result;
}

TPlane SVGFilterOffset(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive) {
  // Offsets are rounded to whole pixels, so no colours are mixed. They are 64 bits wide so that
  // adding them to an edge cannot overflow before Saturate.
  const int64_t dx = kiv::Round(NumberAt(primitive, 0) * site.Scale);
  const int64_t dy = kiv::Round(NumberAt(primitive, 1) * site.Scale);
  const TPixelBox& from = input.Box();
  TPlane result = site.Result({kiv::Saturate<int>(from.Left + dx), kiv::Saturate<int>(from.Top + dy),
                               kiv::Saturate<int>(from.Right + dx), kiv::Saturate<int>(from.Bottom + dy)});
  const TPixelBox box = result.Box();
  for (int y = box.Top; y < box.Bottom; ++y) {
    input.ReadRow(box.Left - dx, y - dy, box.Width(), result.At(box.Left, y));
  }
  return result;
}

TPlane SVGFilterTile(const TFilterSite& site, const TPlane& input, const TSVGRect& tile) {
  const int64_t left = kiv::Floor(tile.Left);
  const int64_t top = kiv::Floor(tile.Top);
  // The tile is widened to whole pixels: edges 10.2 and 19.5 give left 10 and width 10.
  const int64_t width = kiv::Ceil(tile.Right) - left;
  const int64_t height = kiv::Ceil(tile.Bottom) - top;
  if (width < 1 || height < 1) return {};

  TPlane result = site.Result(site.Frame);
  result.ForEach([&](TPixel& pixel, int x, int y) {
    // FloorMod also works to the left of the tile and above it. With left 10 and width 10, column
    // 7 reads 10 + 7 = 17.
    pixel = input.Pixel(left + kiv::FloorMod(x - left, width), top + kiv::FloorMod(y - top, height));
  });
  return result;
}

TPlane SVGFilterDisplace(const TFilterSite& site, const TPlane& input, const TPlane& map,
                         const TSVGFilterPrimitive& primitive) {
  const double scale = NumberAt(primitive, 0) * site.Scale;
  const auto channelX = ChannelOf(NumberAt(primitive, 1, 3));
  const auto channelY = ChannelOf(NumberAt(primitive, 2, 3));
  const auto shift = [scale](uint16_t channel) -> int64_t {
    // A channel at one half means no shift. With a scale of 20, a full channel reads 10 pixels
    // further on and an empty one 10 pixels back.
    return kiv::Round((ToUnit(channel) - 0.5) * scale);
  };

  TPlane result = site.Result(site.Frame);
  site.Account.Charge(result.Box().Area());  // Two reads far apart take as long as laying a pixel.
  result.ForEach([&](TPixel& pixel, int x, int y) {
    const TPixel displacement = map.Pixel(x, y);
    pixel = input.Pixel(x + shift(displacement.*channelX), y + shift(displacement.*channelY));
  });
  return result;
}

}  // namespace kivsvg
