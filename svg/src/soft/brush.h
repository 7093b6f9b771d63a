#pragma once

#include <kivsvg/soft.h>

#include "soft/gradientcolors.h"
#include "soft/pixel.h"

namespace kivsvg {

// A paint made ready to colour pixels.
class TBrush {
 public:
  // `bounds` are those of what is painted, in the user space that `matrix` maps to pixels.
  TBrush(const TSVGPaint& paint, const TSVGMatrix& matrix, const TSVGRect& bounds, TSVGPaintSample sample);

  // False for no paint, a pattern, and a gradient without stops or without a way back from the pixels.
  bool Paints() const { return FKind != spNone; }

  bool IsSolid() const { return FKind == spColor; }
  TPixel SolidColor() const { return ToPixel(FColor); }

  // The colours of a run of pixels that starts at (x, y).
  void Shade(int x, int y, std::span<TSVGColor> colors) const;

 private:
  // As TSVGGradient::OffsetAt, at the middle or the corner of a pixel, with the axis of a linear gradient
  // worked out once.
  double OffsetAt(int x, int y) const {
    const TSVGGradient& gradient = FColors.Gradient();
    const TSVGPoint point = FToGradient.Transform({x + FOffset, y + FOffset});
    if (gradient.Kind == pkRadialGradient) return gradient.OffsetAt(point);
    return FSquaredLength <= 0 ? 1 : Dot(point - gradient.StartPoint, FAxis) / FSquaredLength;
  }

  TSVGPaintKind FKind;
  TSVGColor FColor;
  double FOffset;
  TGradientColors FColors;
  TSVGMatrix FToGradient;
  TSVGPoint FAxis;
  double FSquaredLength = 0;
};

}  // namespace kivsvg
