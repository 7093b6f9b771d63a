// The layers of a canvas, and the four ways in which one ends.

#include "soft/canvas.h"

#include <algorithm>
#include <array>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kivsvg {
namespace {

// Lays `result` in place of each of the first of `count` pixels for as long as the layer holds `layer` there
// over `under`, and says how many that was: two pixels are compared at once.
int LayRepeated(const TPixel* in, TPixel* out, int count, TPixel layer, TPixel under, TPixel result) {
  int i = 0;
#ifdef __SSE2__
  const __m128i layers = _mm_set1_epi64x(std::bit_cast<int64_t>(layer));
  const __m128i unders = _mm_set1_epi64x(std::bit_cast<int64_t>(under));
  const __m128i results = _mm_set1_epi64x(std::bit_cast<int64_t>(result));
  for (; i + 2 <= count; i += 2) {
    auto* const place = reinterpret_cast<__m128i*>(out + i);
    const __m128i same =
        _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), layers),
                      _mm_cmpeq_epi32(_mm_loadu_si128(place), unders));
    if (_mm_movemask_epi8(same) != 0xFFFF) break;
    _mm_storeu_si128(place, results);
  }
#endif
  for (; i < count && Same(in[i], layer) && Same(out[i], under); ++i) out[i] = result;
  return i;
}

// The same where the layer holds one colour: only what lies beneath is compared.
int LayOver(TPixel* out, int count, TPixel under, TPixel result) {
  int i = 0;
#ifdef __SSE2__
  const __m128i unders = _mm_set1_epi64x(std::bit_cast<int64_t>(under));
  const __m128i results = _mm_set1_epi64x(std::bit_cast<int64_t>(result));
  for (; i + 2 <= count; i += 2) {
    auto* const place = reinterpret_cast<__m128i*>(out + i);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(place), unders)) != 0xFFFF) break;
    _mm_storeu_si128(place, results);
  }
#endif
  for (; i < count && Same(out[i], under); ++i) out[i] = result;
  return i;
}

// Of a run of a layer over one of what lies beneath, the stretch within `box` where both hold their colour
// unwritten, with one open part where either is written or holds an inner run; its colour is still that
// beneath.
TSolidRun SharedRun(const TSolidRun& layer, const TSolidRun& under, const TPixelBox& box) {
  TSolidRun shared{.Left = std::max({layer.Left, under.Left, box.Left}),
                   .Right = std::min({layer.Right, under.Right, box.Right}),
                   .Color = under.Color};
  if (shared.IsEmpty()) return {};
  for (const TSolidRun* const run : {&layer, &under}) {
    const int from = std::max(run->OpenLeft, shared.Left), to = std::min(run->OpenRight, shared.Right);
    if (!run->IsOpen() || from >= to) continue;
    shared.OpenLeft = shared.IsOpen() ? std::min(shared.OpenLeft, from) : from;
    shared.OpenRight = shared.IsOpen() ? std::max(shared.OpenRight, to) : to;
  }
  return shared;
}

uint32_t Luminance(TPixel pixel, TSVGColorInterpolation space) {
  if (space == ciSRGB) return (pixel.Red * 2125u + pixel.Green * 7154u + pixel.Blue * 721u) / 10000;
  const TChannelTable<double>& light = SVGLightOfChannel();
  return FromUnit(0.2125 * light[pixel.Red] + 0.7154 * light[pixel.Green] + 0.0721 * light[pixel.Blue]);
}

}  // namespace

void TCanvas::PushLayer(const TSVGRect& bounds, double opacity, bool isMask) {
  GiveBackRoomAhead();
  // A group ends where it was drawn, and so needs nothing beyond the layer beneath either; a filter does.
  const TSVGSoftLayer& beneath = FLayers.back();
  const TPixelBox limit = isMask ? beneath.Plane.Box() : bounds.IsEmpty() ? beneath.Limit : Frame();
  FLayers.push_back(
      {TPlane(), ClampToUnit(opacity), bounds.IsEmpty() ? Frame() : Frame().Touched(bounds), limit});
  FLayers.back().IsGroup = bounds.IsEmpty() && !isMask;
}

TSVGSoftLayer TCanvas::TakeLayer() {
  TSVGSoftLayer layer = std::move(FLayers.back());
  FLayers.pop_back();
  return layer;
}

// The alpha with which a pixel of a layer is laid down, under the coverage of a clip.
uint16_t TCanvas::LayerAlpha(const TSVGSoftLayer& layer, TPixel pixel, uint8_t level) {
  const double alpha = pixel.Alpha * layer.Opacity;
  return ToChannel(level != 255 ? level * alpha / 255 : alpha);
}

// Each pixel that is blended takes about as long as laying eight of a fill. Groups are mostly drawn with
// few colours over few colours, so a pixel and the one beneath it are often those just blended, and then the
// result is that pixel's too; such a pixel, like a transparent one, costs about two, and one of a run of one
// colour, where the layer is not read, about one. Each row is charged before it is laid for the pixels it
// scans, and what its blending took once it is laid.
void TCanvas::Composite(const TSVGSoftLayer& layer, const TSVGClipMask& clip) {
  const TPixelBox box =
      layer.Plane.Box().Intersect(layer.Bounds).Intersect(clip.Box).Intersect(FLayers.back().Limit);
  if (box.IsEmpty()) return;
  constexpr size_t ScanWork = 2;
  constexpr size_t SolidWork = 1;
  constexpr size_t RowWork = 32;  // Finding the parts of a row, and laying a run on a run.
  constexpr size_t BlendWork = 8 - ScanWork;
  TPlane& plane = Surface(box);
  TPixel lastIn{};
  TPixel lastUnder{};
  TPixel lastOut{};
  uint8_t lastLevel = 0;  // No pixel has been blended yet.
  const uint8_t* mask = nullptr;
  TPixel* out = nullptr;
  size_t blended = 0;
  // Lays the pixels from `first` to `end` of the row, counted from the box's left: those of the layer, or
  // without them `solid` for each.
  const auto lay = [&](int first, int end, const TPixel* in, TPixel solid) {
    for (int i = first; i < end; ++i) {
      const TPixel pixel = in ? in[i] : solid;
      if (pixel.Alpha == 0) continue;
      const uint8_t level = mask ? mask[i] : 255;
      if (level == lastLevel && Same(pixel, lastIn) && Same(out[i], lastUnder)) {
        out[i] = lastOut;
        if (mask) continue;
        i += in ? LayRepeated(in + i + 1, out + i + 1, end - i - 1, lastIn, lastUnder, lastOut)
                : LayOver(out + i + 1, end - i - 1, lastUnder, lastOut);
        continue;
      }
      lastIn = pixel;
      lastUnder = out[i];
      lastLevel = level;
      BlendPixel(out[i], pixel, LayerAlpha(layer, pixel, level), Interpolation);
      lastOut = out[i];
      ++blended;
    }
  };
  // Two stretches of the row, from the box's left, that are not laid: there beneath keeps a run of one
  // colour, as the layer does.
  std::array<int, 4> unlaid{};
  const auto layAround = [&](int first, int end, const TPixel* in, TPixel solid) {
    lay(first, std::min(end, unlaid[0]), in, solid);
    lay(std::max(first, unlaid[1]), std::min(end, unlaid[2]), in, solid);
    lay(std::max(first, unlaid[3]), end, in, solid);
  };
  for (int y = box.Top; y < box.Bottom; ++y) {
    // From the left of the box: written pixels, the run before its open part, written pixels, the inner run,
    // written pixels, the run after the open part, written pixels.
    int solidLeft = box.Width(), openLeft = box.Width(), openRight = box.Width(), solidRight = box.Width();
    int innerLeft = box.Width(), innerRight = box.Width();
    TPixel solid{};
    TPixel inner{};
    const TSolidRun* const run = layer.Plane.SolidRunAt(y);
    if (run) {
      const auto within = [&](int x, int low, int high) { return std::clamp(x - box.Left, low, high); };
      solidLeft = within(run->Left, 0, box.Width());
      solidRight = within(run->Right, solidLeft, box.Width());
      openLeft = run->IsOpen() ? within(run->OpenLeft, solidLeft, solidRight) : solidRight;
      openRight = run->IsOpen() ? within(run->OpenRight, openLeft, solidRight) : solidRight;
      innerLeft = run->HasInner() ? within(run->InnerLeft, openLeft, openRight) : openRight;
      innerRight = run->HasInner() ? within(run->InnerRight, innerLeft, openRight) : openRight;
      solid = run->Color;
      inner = run->InnerColor;
    }
    mask = clip.At(box.Left, y, box.Width(), FClipRow);
    const TSolidRun* const under = plane.SolidRunAt(y);
    const TSolidRun taken =
        run && under && !mask && solid.Alpha != 0 ? SharedRun(*run, *under, box) : TSolidRun();
    const int kept = taken.Right - taken.Left - (taken.IsOpen() ? taken.OpenRight - taken.OpenLeft : 0);
    unlaid = {};
    if (kept >= MinSolidRun) {
      const int keptEnd = taken.IsOpen() ? taken.OpenLeft : taken.Right;
      unlaid = {taken.Left - box.Left, keptEnd - box.Left,
                (taken.IsOpen() ? taken.OpenRight : keptEnd) - box.Left, taken.Right - box.Left};
    }
    const size_t solidPixels =
        static_cast<size_t>(openLeft - solidLeft) + (solidRight - openRight) + (innerRight - innerLeft);
    const size_t unlaidPixels = kept >= MinSolidRun ? kept : 0;
    FAccount.Charge(box.Width() - solidPixels, ScanWork);
    FAccount.Charge(solidPixels - unlaidPixels + RowWork, SolidWork);
    if (unlaidPixels > 0) {
      TSolidRun laid = taken;
      BlendPixel(laid.Color, solid, LayerAlpha(layer, solid, 255), Interpolation);
      plane.Retake(y, laid, FAccount);
    } else {
      plane.Open(y, box.Left, box.Right, FAccount);
    }
    const TPixel* const in = layer.Plane.At(box.Left, y);
    out = plane.At(box.Left, y);
    blended = 0;
    layAround(0, solidLeft, in, {});
    layAround(solidLeft, openLeft, nullptr, solid);
    layAround(openLeft, innerLeft, in, {});
    layAround(innerLeft, innerRight, nullptr, inner);
    layAround(innerRight, openRight, in, {});
    layAround(openRight, solidRight, nullptr, solid);
    layAround(solidRight, box.Width(), in, {});
    FAccount.Charge(blended, BlendWork);
  }
}

// A layer that is laid on one that holds nothing yet becomes that layer: its pixels are turned where they are
// into what compositing them would give, which saves a second plane and a pass. Nested groups hand their
// pixels down this way. What lies beyond the box in its room is transparent, as in any plane that may be
// widened, and stays so.
bool TCanvas::TryPopInPlace(TSVGSoftLayer& layer) {
  TPlane& beneath = FLayers.back().Plane;
  const TPixelBox box = layer.Plane.Box();
  if (FLayers.size() < 2 || !beneath.Room().IsEmpty() || box.IsEmpty() ||
      box.Intersect(layer.Bounds).Intersect(FLayers.back().Limit) != box) {
    return false;
  }
  FAccount.Charge(box.Area());
  // As BlendPixel lays a pixel on a transparent one.
  const auto laid = [](TPixel pixel, uint16_t alpha) {
    return alpha == 0 ? TPixel{} : TPixel{pixel.Red, pixel.Green, pixel.Blue, alpha};
  };
  uint16_t lastAlpha = 0;  // The pixels of one alpha are laid with one alpha.
  uint16_t laidAlpha = 0;
  layer.Plane.ForEach([&](TPixel& pixel, int /*x*/, int /*y*/) {
    if (pixel.Alpha != lastAlpha) laidAlpha = LayerAlpha(layer, pixel, 255);
    lastAlpha = pixel.Alpha;
    pixel = laid(pixel, laidAlpha);
  });
  layer.Plane.RecolorSolidRuns([&](TPixel& color) { color = laid(color, LayerAlpha(layer, color, 255)); });
  beneath = std::move(layer.Plane);
  return true;
}

// The content was clipped when it was drawn, and the clip of the frame holds no coverage.
void TCanvas::PopLayer() {
  TSVGSoftLayer layer = TakeLayer();
  if (!TryPopInPlace(layer)) Composite(layer, FClips.front());
}

void TCanvas::PopLayerAsMask(TSVGMaskMode mode) {
  TSVGSoftLayer mask = TakeLayer();
  mask.Plane.OpenAll(FAccount);
  FLayers.back().Plane.OpenAll(FAccount);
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
  layer.Plane.OpenAll(FAccount);
  TSVGSoftLayer& beneath = FLayers.back();
  std::vector<const TPlane*> background;
  const size_t first =
      FLayers.size() - std::min(static_cast<size_t>(std::max(chain.BackgroundLayers, 1)), FLayers.size());
  for (size_t index = first; index < FLayers.size(); ++index) {
    FLayers[index].Plane.OpenAll(FAccount);
    background.push_back(&FLayers[index].Plane);
  }
  layer.Plane = RunFilterChain(chain, {.Source = std::move(layer.Plane),
                                       .Images = std::exchange(beneath.FilterImages, {}),
                                       .Background = std::move(background),
                                       .Interpolation = Interpolation,
                                       .Frame = Frame(),
                                       .PaintSample = PaintSample,
                                       .Account = FAccount});
  Composite(layer, FClips.back());  // A filter can paint beyond its source, and so beyond the clip.
}

void TCanvas::PopLayerAsFilterImage(int index) {
  TSVGSoftLayer layer = TakeLayer();
  layer.Plane.OpenAll(FAccount);
  if (index >= 0) FLayers.back().FilterImages[index] = std::move(layer.Plane);
}

}  // namespace kivsvg
