#pragma once

#include <vector>

#include <kivsvg/soft.h>

#include "soft/gradientcolors.h"
#include "soft/pixel.h"
#include "soft/plane.h"

namespace kivsvg {

// A paint made ready to colour pixels.
class TBrush {
 public:
  // `bounds` are those of what is painted, in the user space that `matrix` maps to pixels.
  TBrush(const TSVGPaint& paint, const TSVGMatrix& matrix, const TSVGRect& bounds, TSVGPaintSample sample);

  // A tile, which must outlive the brush, repeated along its axes; `toTile` maps pixels to the tile's.
  TBrush(const TPlane& tile, const TSVGMatrix& toTile, TSVGPaintSample sample);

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

  // Along a row, the offset of a linear gradient grows by the same step from pixel to pixel.
  void LinearOffsets(double first, std::span<double> offsets) const;
  bool ShadesAsBefore(int x, std::span<const double> firsts, size_t count) const;
  // Those of a radial one, with the parts of the formula that do not change worked out once.
  void RadialOffsets(int x, int y, std::span<double> offsets) const;

  void ShadeTile(int x, int y, std::span<TSVGColor> colors) const;

  TSVGPaintKind FKind;
  TSVGColor FColor;
  double FOffset;
  mutable TGradientColors FColors;
  mutable size_t FShaded = 0;  // Pixels, until there are enough to make a table of colours worth while.
  const TPlane* FTile = nullptr;
  TSVGMatrix FToGradient;  // Or to the tile.
  TSVGPoint FAxis;
  double FSquaredLength = 0;
  double FStepAlongRow = 0;    // Of a linear gradient's offset.
  TSVGPoint FCenterFromFocus;  // Of a radial gradient.
  double FRadialC = 0;         // The squared distance of centre and focus less the squared radius.
  // The row of a linear gradient shaded last: where it starts, the offsets at which its runs start, and its
  // colours.
  mutable int FRowX = 0;
  mutable bool FRowFromTable = false;
  mutable std::vector<double> FRowFirsts;
  mutable std::vector<double> FFirsts;
  mutable std::vector<TSVGColor> FRowColors;
};

}  // namespace kivsvg
