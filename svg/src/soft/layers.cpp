// The layers of a canvas, and the four ways in which one ends.

#include "soft/canvas.h"

namespace kivsvg {
namespace {

uint32_t Luminance(TPixel pixel, TSVGColorInterpolation space) {
  if (space == ciSRGB) return (pixel.Red * 2125u + pixel.Green * 7154u + pixel.Blue * 721u) / 10000;
  const TChannelTable<double>& light = SVGLightOfChannel();
  return FromUnit(0.2125 * light[pixel.Red] + 0.7154 * light[pixel.Green] + 0.0721 * light[pixel.Blue]);
}

}  // namespace

void TCanvas::PushLayer(const TSVGRect& bounds, double opacity) {
  FLayers.push_back({TPlane(), ClampToUnit(opacity), bounds.IsEmpty() ? Frame() : Frame().Touched(bounds)});
}

TSVGSoftLayer TCanvas::TakeLayer() {
  TSVGSoftLayer layer = std::move(FLayers.back());
  FLayers.pop_back();
  return layer;
}

void TCanvas::Composite(const TSVGSoftLayer& layer, const TSVGClipMask& clip) {
  const TPixelBox box = layer.Plane.Box().Intersect(layer.Bounds).Intersect(clip.Box);
  if (box.IsEmpty()) return;
  TPlane& plane = Surface(box);
  for (int y = box.Top; y < box.Bottom; ++y) {
    const TPixel* const in = layer.Plane.At(box.Left, y);
    const uint8_t* const mask = clip.At(box.Left, y);
    TPixel* const out = plane.At(box.Left, y);
    for (int i = 0; i < box.Width(); ++i) {
      if (in[i].Alpha == 0) continue;
      const double alpha = in[i].Alpha * layer.Opacity;
      BlendPixel(out[i], in[i], ToChannel(mask && mask[i] != 255 ? mask[i] * alpha / 255 : alpha),
                 Interpolation);
    }
  }
}

// The content was clipped when it was drawn.
void TCanvas::PopLayer() { Composite(TakeLayer(), FClips.front()); }

void TCanvas::PopLayerAsMask(TSVGMaskMode mode) {
  const TSVGSoftLayer mask = TakeLayer();
  TPixel last{};
  uint32_t share = 0;
  FLayers.back().Plane.ForEach([&](TPixel& pixel, int x, int y) {
    if (pixel.Alpha == 0) return;
    if (const TPixel over = mask.Plane.Pixel(x, y); !Same(over, last)) {
      last = over;
      share = ToChannel(ToUnit(over.Alpha) * (mode == mmAlpha ? Full : Luminance(over, Interpolation)) *
                        mask.Opacity);
    }
    pixel.Alpha = static_cast<uint16_t>(pixel.Alpha * share / Full);
  });
}

void TCanvas::PopLayerAsFilter(const TSVGFilterChain& chain) {
  TSVGSoftLayer layer = TakeLayer();
  TSVGSoftLayer& beneath = FLayers.back();
  layer.Plane = RunFilterChain(chain, {.Source = std::move(layer.Plane),
                                       .Images = std::exchange(beneath.FilterImages, {}),
                                       .Background = beneath.Plane,
                                       .Frame = Frame(),
                                       .PaintSample = PaintSample,
                                       .Account = FAccount});
  Composite(layer, FClips.back());  // A filter can paint beyond its source, and so beyond the clip.
}

void TCanvas::PopLayerAsFilterImage(int index) {
  TSVGSoftLayer layer = TakeLayer();
  if (index >= 0) FLayers.back().FilterImages[index] = std::move(layer.Plane);
}

}  // namespace kivsvg
