// The filter primitives of SVG 1.1, chapter 15. Each returns its result within the primitive's subregion, and
// works on whatever colour space its inputs are in.

#pragma once

#include <span>

#include <kivsvg/types/filter.h>

#include "soft/plane.h"

namespace kivsvg {

// Where a primitive is evaluated.
struct TFilterSite {
  TMemoryAccount& Account;
  TPixelBox Frame;      // Its edges are the edges of every input.
  TPixelBox Subregion;  // Lies in the frame.
  TSVGMatrix Matrix;    // From user space to pixels.
  double Scale;         // Pixels to a user unit, on both axes.

  // A transparent result for the part of `box` that lies in the subregion.
  TPlane Result(const TPixelBox& box) const { return {Subregion.Intersect(box), Account}; }

  // The same, with the pixels of `input`.
  TPlane CopyOf(const TPlane& input, const TPixelBox& box) const {
    return input.Copy(Subregion.Intersect(box), Account);
  }
};

// One of the primitive's numbers, or `fallback` if it has too few.
inline double NumberAt(const TSVGFilterPrimitive& primitive, size_t index, double fallback = 0) {
  return index < primitive.Numbers.size() ? primitive.Numbers[index] : fallback;
}

// Sources.
TPlane SVGFilterFlood(const TFilterSite& site, TPixel color, double opacity);
TPlane SVGFilterImage(const TFilterSite& site, const TPlane& image, const TSVGRect& viewport,
                      const TSVGPreserveAspectRatio& aspectRatio);
TPlane SVGFilterTurbulence(const TFilterSite& site, const TSVGFilterPrimitive& primitive);

// Pixels moved about.
TPlane SVGFilterOffset(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive);
TPlane SVGFilterTile(const TFilterSite& site, const TPlane& input, const TSVGRect& tile);
TPlane SVGFilterDisplace(const TFilterSite& site, const TPlane& input, const TPlane& map,
                         const TSVGFilterPrimitive& primitive);

// Each pixel by itself.
TPlane SVGFilterColorMatrix(const TFilterSite& site, const TPlane& input,
                            const TSVGFilterPrimitive& primitive);
TPlane SVGFilterComponents(const TFilterSite& site, const TPlane& input,
                           const TSVGFilterPrimitive& primitive);

// Several inputs combined.
TPlane SVGFilterMerge(const TFilterSite& site, std::span<const TPlane* const> inputs);
TPlane SVGFilterComposite(const TFilterSite& site, const TPlane& input, const TPlane& input2,
                          const TSVGFilterPrimitive& primitive);
TPlane SVGFilterBlend(const TFilterSite& site, const TPlane& input, const TPlane& input2,
                      const TSVGFilterPrimitive& primitive);

// Neighbourhoods of pixels.
TPlane SVGFilterBlur(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive);
TPlane SVGFilterMorphology(const TFilterSite& site, const TPlane& input,
                           const TSVGFilterPrimitive& primitive);
TPlane SVGFilterConvolve(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive);
TPlane SVGFilterLighting(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive,
                         TPixel lightColor);

}  // namespace kivsvg
