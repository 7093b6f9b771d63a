#include "soft/brush.h"

#include <cmath>

namespace kivsvg {

TBrush::TBrush(const TSVGPaint& paint, const TSVGMatrix& matrix, const TSVGRect& bounds,
               TSVGPaintSample sample)
    : FKind(paint.Kind == spColor ? spColor : spNone),
      FColor(paint.Color),
      FOffset(sample == psMiddle ? 0.5 : 0) {
  if (paint.Kind != spServer || !paint.Server || !paint.Server->GetGradient(FGradient)) return;
  TSVGMatrix toUser = FGradient.Transform;
  if (FGradient.Units == guObjectBoundingBox) {
    if (bounds.IsEmpty()) return;
    toUser = toUser.Compose(TSVGGradient::BoxTransform(bounds));
  }
  if (FGradient.HasStops() && toUser.Compose(matrix).Invert(FToGradient)) FKind = spServer;
}

void TBrush::Shade(int x, int y, std::span<TSVGColor> colors) const {
  if (IsSolid()) return std::fill(colors.begin(), colors.end(), FColor);
  double lastOffset = NAN;  // Along a row of a vertical gradient it never changes.
  TSVGColor last;
  for (TSVGColor& color : colors) {
    const double offset = FGradient.OffsetAt(FToGradient.Transform({x++ + FOffset, y + FOffset}));
    if (offset != lastOffset) last = FGradient.ColorAt(lastOffset = offset);
    color = last;
  }
}

}  // namespace kivsvg
