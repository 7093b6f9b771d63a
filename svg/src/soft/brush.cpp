#include "soft/brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kivsvg {

TBrush::TBrush(const TSVGPaint& paint, const TSVGMatrix& matrix, const TSVGRect& bounds,
               TSVGPaintSample sample)
    : FKind(paint.Kind == spColor ? spColor : spNone),
      FColor(paint.Color),
      FOffset(sample == psMiddle ? 0.5 : 0) {
  TSVGGradient gradient;
  if (paint.Kind != spServer || !paint.Server || !paint.Server->GetGradient(gradient)) return;
  TSVGMatrix toUser = gradient.Transform;
  if (gradient.Units == guObjectBoundingBox) {
    if (bounds.IsEmpty()) return;
    toUser = toUser.Compose(TSVGGradient::BoxTransform(bounds));
  }
  if (!gradient.HasStops() || !toUser.Compose(matrix).Invert(FToGradient)) return;
  FColors = TGradientColors(std::move(gradient));
  FKind = spServer;
  const TSVGGradient& ready = FColors.Gradient();
  FAxis = ready.EndPoint - ready.StartPoint;
  FSquaredLength = Dot(FAxis, FAxis);
}

void TBrush::Shade(int x, int y, std::span<TSVGColor> colors) const {
  if (IsSolid()) return std::fill(colors.begin(), colors.end(), FColor);
  // The offsets of a run first, in a loop that the processor can overlap, then their colours.
  constexpr size_t Run = 64;
  std::array<double, Run> offsets;
  double lastOffset = NAN;  // Along a row of a vertical gradient it never changes.
  TSVGColor last;
  for (size_t first = 0; first < colors.size(); first += Run) {
    const size_t count = std::min(Run, colors.size() - first);
    for (size_t i = 0; i < count; ++i) offsets[i] = OffsetAt(x++, y);
    for (size_t i = 0; i < count; ++i) {
      if (offsets[i] != lastOffset) last = FColors.At(lastOffset = offsets[i]);
      colors[first + i] = last;
    }
  }
}

}  // namespace kivsvg
