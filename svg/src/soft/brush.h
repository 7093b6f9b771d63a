#pragma once

#include <kivsvg/soft.h>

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
  TSVGPaintKind FKind;
  TSVGColor FColor;
  double FOffset;
  TSVGGradient FGradient;
  TSVGMatrix FToGradient;
};

}  // namespace kivsvg
