// Filling and clipping.

#include "soft/canvas.h"

#include <functional>

namespace kivsvg {
namespace {

uint16_t SourceAlpha(uint16_t alpha, uint8_t coverage, double opacity) {
  if (coverage == 255 && opacity == 1) return alpha;
  return ToChannel(alpha * (coverage * 257 * opacity) / Full);
}

// Most of a span is fully covered, and so gets one alpha.
void PaintSolid(TPixel* pixels, std::span<const uint8_t> coverage, TPixel color, double opacity,
                TSVGColorInterpolation space) {
  for (auto next = coverage.begin(); next != coverage.end();) {
    const uint8_t level = *next;
    const auto end =
        std::find_if(next + 1, coverage.end(), [level](uint8_t other) { return other != level; });
    const std::span run(pixels + (next - coverage.begin()), end - next);
    const uint16_t alpha = SourceAlpha(color.Alpha, level, opacity);
    if (alpha == Full) {
      std::ranges::fill(run, color);
    } else {
      BlendRun(run, color, alpha, space);
    }
    next = end;
  }
}

}  // namespace

void TCanvas::Open(kiv::TKivCustomImage& target) {
  const TPixelBox frame{0, 0, target.Width(), target.Height()};
  FAccount.ResetWork();
  FClips.push_back({frame});
  FLayers.push_back({TPlane(frame, target.Pixels().data())});
}

void TCanvas::Close() {
  FLayers.clear();
  FClips.clear();
}

// The plane that drawing goes to, with room for `box`.
TPlane& TCanvas::Surface(const TPixelBox& box) {
  TPlane& plane = FLayers.back().Plane;
  plane.Include(box, Frame(), FAccount);
  return plane;
}

void TCanvas::Rasterize(const TSVGPolyPath& poly, TSVGFillRule rule, const TPixelBox& box,
                        TSVGSpanEvent onSpan) {
  Rasterizer.SetClip(box.Left, box.Top, box.Right, box.Bottom);
  Rasterizer.OnSpan = std::move(onSpan);
  Rasterizer.Rasterize(poly, rule);
}

// The coverage of a span inside the box of the current clip, multiplied by that clip's.
std::span<const uint8_t> TCanvas::Clipped(int y, int x, std::span<const uint8_t> coverage) {
  const uint8_t* const mask = FClips.back().At(x, y);
  if (!mask) return coverage;
  if (FClipped.size() < coverage.size()) FClipped.resize(coverage.size());
  std::transform(coverage.begin(), coverage.end(), mask, FClipped.begin(),
                 [](uint8_t a, uint8_t b) { return static_cast<uint16_t>(a * b) / 255; });
  return std::span(FClipped).first(coverage.size());
}

void TCanvas::Fill(const TSVGPolyPath& poly, TSVGFillRule rule, const TBrush& brush, double opacity) {
  const TPixelBox box = FClips.back().Box.Touched(poly.Bounds());
  opacity = ClampToUnit(opacity);
  if (box.IsEmpty() || opacity == 0 || !brush.Paints()) return;

  TPlane& plane = Surface(box);
  const auto paint = [&](int y, int x, std::span<const uint8_t> coverage) {
    TPixel* const pixels = plane.At(x, y);
    coverage = Clipped(y, x, coverage);
    if (brush.IsSolid()) return PaintSolid(pixels, coverage, brush.SolidColor(), opacity, Interpolation);
    FShaded.resize(coverage.size());
    brush.Shade(x, y, FShaded);
    for (size_t i = 0; i < coverage.size(); ++i) {
      BlendPixel(pixels[i], ToPixel(FShaded[i]), SourceAlpha(FShaded[i].Alpha, coverage[i], opacity),
                 Interpolation);
    }
  };
  Rasterize(poly, rule, box, std::ref(paint));
}

void TCanvas::PushClip(const TSVGPolyPath& poly, TSVGFillRule rule) {
  TSVGClipMask mask{FClips.back().Box.Touched(poly.Bounds())};
  FAccount.Charge(mask.Box.Area());
  mask.Coverage = FAccount.Allocate(mask.Box.Area());
  size_t inside = 0;
  const auto write = [&](int y, int x, std::span<const uint8_t> coverage) {
    coverage = Clipped(y, x, coverage);
    std::ranges::copy(coverage, mask.At(x, y));
    uint8_t common = 255;
    for (const uint8_t level : coverage) common &= level;
    if (common == 255) inside += coverage.size();
  };
  Rasterize(poly, rule, mask.Box, std::ref(write));
  if (inside == mask.Box.Area()) mask.Coverage = {};  // As with nearly every viewport.
  FClips.push_back(std::move(mask));
}

}  // namespace kivsvg
