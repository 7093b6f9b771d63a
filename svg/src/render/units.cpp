/*
 * Reads geometry that may be given as lengths or as fractions of a box, and fits content into
 * viewports. EffectRegionOf lets the units attribute choose between the two readings, and brings
 * either result into user space. ViewBoxOf and FitViewBox work as a pair: the empty rectangle that
 * stands for no viewBox is a valid input of the fit. No state is kept between calls.
 */
#include "render/units.h"

#include "attributes.h"

namespace kivsvg {

bool IsBoxUnits(const TSVGElement& element, std::string_view name, bool byDefault) {
  // The default counts only when the attribute is absent; a value other than objectBoundingBox
  // gives false even if byDefault is true.
  return element.HasAttribute(name) ? AttributeIs(element, name, "objectBoundingBox") : byDefault;
}

double BoxFraction(const TSVGElement& element, std::string_view name, double fallback) {
  TSVGLength length{fallback};
  TSVGLengthReadHelper::ReadAttribute(length, element, name);
  return length.LengthUnit == luPercent ? length.Value / 100 : length.Value;
}

TSVGRect RectOf(const TSVGElement& element, const TSVGLengthContext& context, TSVGPoint defaultCorner,
                TSVGPoint defaultSize) {
  return TSVGRect::CreateSize(ShapeLength(element, "x", context, laHorizontal, defaultCorner.X),
                              ShapeLength(element, "y", context, laVertical, defaultCorner.Y),
                              ShapeLength(element, "width", context, laHorizontal, defaultSize.X),
                              ShapeLength(element, "height", context, laVertical, defaultSize.Y));
}

TSVGRect BoxRectOf(const TSVGElement& element, TSVGPoint defaultCorner, TSVGPoint defaultSize) {
  return TSVGRect::CreateSize(
      BoxFraction(element, "x", defaultCorner.X), BoxFraction(element, "y", defaultCorner.Y),
      BoxFraction(element, "width", defaultSize.X), BoxFraction(element, "height", defaultSize.Y));
}

TSVGRect EffectRegionOf(const TSVGElement& element, std::string_view unitsName, const TSVGRect& box,
                        const TSVGLengthContext& context) {
  if (IsBoxUnits(element, unitsName, true)) {
    // For a box at 10, 20 of 100 by 50, the defaults give a region at 0, 15 of 120 by 60.
    return BoxRectOf(element, {-0.1, -0.1}, {1.2, 1.2}).Transform(box.UnitSquareTransform());
  }
  // In user space the defaults are the lengths -10% and 120%, which measure the viewport, not the box
  // (SVG 1.1, sections 14.4 and 15.7.3).
  const TSVGPoint size{context.Viewport.Width(), context.Viewport.Height()};
  return RectOf(element, context, {-size.X / 10, -size.Y / 10}, size * 1.2);
}

TViewBoxFit FitViewBox(const TSVGRect& viewBox, const TSVGPreserveAspectRatio& aspectRatio,
                       const TSVGRect& viewport) {
  if (!viewBox.IsEmpty()) return {aspectRatio.ViewBoxTransform(viewBox, viewport), viewBox};
  // Inner starts at 0, 0 because the translation already carries the viewport's corner; with the
  // corner in both, the content would be moved twice.
  return {TSVGMatrix::Translation(viewport.Left, viewport.Top), {0, 0, viewport.Width(), viewport.Height()}};
}

TSVGRect ViewBoxOf(const TSVGElement& element) {
  TSVGRect viewBox;
  TSVGRectReadHelper::ReadViewBoxAttribute(viewBox, element);
  return viewBox;
}

}  // namespace kivsvg
