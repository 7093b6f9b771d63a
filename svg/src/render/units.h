// Attributes that may be in fractions of a bounding box.

#pragma once

#include <string_view>

#include <kivsvg/dom.h>
#include <kivsvg/types.h>

namespace kivsvg {

// Whether an attribute such as maskUnits says objectBoundingBox.
bool IsBoxUnits(const TSVGElement& element, std::string_view name, bool byDefault = false);

// A percentage as a fraction; any other length as its bare number.
double BoxFraction(const TSVGElement& element, std::string_view name, double fallback = 0);

// The x, y, width and height of an element, as lengths and as fractions of a box.
TSVGRect RectOf(const TSVGElement& element, const TSVGLengthContext& context, TSVGPoint defaultCorner = {},
                TSVGPoint defaultSize = {});
TSVGRect BoxRectOf(const TSVGElement& element, TSVGPoint defaultCorner = {}, TSVGPoint defaultSize = {});

// The region of a mask or a filter. By default it is, in box units, the box with a tenth to spare on each
// side, and in user space the viewport with a tenth to spare.
TSVGRect EffectRegionOf(const TSVGElement& element, std::string_view unitsName, const TSVGRect& box,
                        const TSVGLengthContext& context);

// How an element's content lies in a viewport.
struct TViewBoxFit {
  TSVGMatrix Matrix;  // From the content to the space of the viewport.
  TSVGRect Inner;     // What the content's percentages refer to.
};

// With an empty `viewBox`, the content is only moved to the viewport's corner.
TViewBoxFit FitViewBox(const TSVGRect& viewBox, const TSVGPreserveAspectRatio& aspectRatio,
                       const TSVGRect& viewport);

// Empty if it is absent or malformed.
TSVGRect ViewBoxOf(const TSVGElement& element);

inline TSVGRect Enlarged(const TSVGRect& rect, double margin) {
  return {rect.Left - margin, rect.Top - margin, rect.Right + margin, rect.Bottom + margin};
}

}  // namespace kivsvg
