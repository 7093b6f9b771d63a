// Shapes and their markers.

#include <algorithm>
#include <numbers>

#include <kivsvg/read/values.h>

#include "attributes.h"
#include "render/frame.h"

namespace kivsvg {
namespace {

// An angle of SVG 1.1 in degrees: a number, or one with the unit deg, grad or rad. 0 if it is none.
double AngleOf(std::string_view text) {
  text = kiv::Trim(text);
  // The order matters: a text that ends in grad also ends in rad, and the first match wins. So
  // 100grad becomes 100 * 0.9 = 90 degrees, where rad first would leave 100g to be read as a
  // number.
  constexpr std::pair<std::string_view, double> Units[] = {
      {"deg", 1}, {"grad", 0.9}, {"rad", 180 / std::numbers::pi}};
  double factor = 1;
  for (const auto& [unit, degrees] : Units) {
    if (text.ends_with(unit)) {
      text.remove_suffix(unit.size());
      factor = degrees;
      break;
    }
  }
  double angle = 0;
  return TryStrToSVGNumber(text, angle) ? angle * factor : 0;
}

bool TakesMarkers(const TSVGElement& shape) {
  return shape.Kind() == ekPath || shape.Kind() == ekLine || shape.Kind() == ekPolyline ||
         shape.Kind() == ekPolygon;
}

}  // namespace

// Builds into the caller's path and pays for it by the bytes of its segments. The tests run from
// left to right, so a shape without a path costs nothing here. On false the caller must draw
// nothing.
bool TFrame::BuildShape(const TSVGElement& shape, const TSVGRenderState& state, TSVGPath& path) {
  return BuildSVGShapePath(shape, path, ContextOf(state)) && !path.IsEmpty() &&
         SpendOnBytes(path.Segments().size_bytes());
}

void TFrame::RenderShape(const TSVGElement& shape, const TSVGRenderState& state) {
  const TSVGComputedStyle& style = state.Style;
  const TScratchPath path(FPaths);
  if ((!HasFill(style) && !HasStroke(style)) || !BuildShape(shape, state, *path)) return;

  // Only where the stroke covers the fill does opacity need a layer.
  const bool layered = HasFill(style) && HasStroke(style) && LayerNeeded(style);
  // The stroke's reach is added before the transform, because the path and the pen are both in the
  // shape's own space. Without a layer the bounds stay empty and the work is saved.
  const TSVGRect bounds =
      layered ? Enlarged(PathBounds(*path), StrokeReach(style)).Transform(state.Matrix) : TSVGRect();
  // The element's opacity must act once, either through the layer or through this factor. With an
  // opacity of 0.5 and only a fill, the factor is OpacityFactor * 0.5; with a layer it is
  // OpacityFactor alone, and the layer brings the 0.5.
  const double factor = state.OpacityFactor * (layered ? 1 : style.Opacity);
  InLayer(layered, bounds, style.Opacity, [&] {
    const double opacity = style.FillOpacity * factor;
    const TSVGPaint fill = PaintIfPattern(*path, style.Fill, style.FillRule, nullptr, state, opacity);
    if (fill.Kind != spNone) FBackend.FillPath(*path, state.Matrix, fill, style.FillRule, opacity);
    StrokeOutline(*path, style, state, factor);
  });
  // Markers come last, so that they lie over both the fill and the stroke.
  RenderMarkers(shape, *path, state);
}

// Shared by shapes, glyph outlines and text decorations. The factor holds the opacities that the
// caller has already multiplied; only the stroke's own opacity is added to it here.
void TFrame::StrokeOutline(const TSVGPath& path, const TSVGComputedStyle& style, const TSVGRenderState& state,
                           double factor) {
  if (!HasStroke(style)) return;
  const double opacity = style.StrokeOpacity * factor;
  const TSVGPaint paint = PaintIfPattern(path, style.Stroke, frNonZero, &style.Pen, state, opacity);
  if (paint.Kind != spNone && !IsPatternPaint(paint))
    FBackend.StrokePath(path, state.Matrix, paint, style.Pen, opacity);
}

void TFrame::RenderMarkers(const TSVGElement& shape, const TSVGPath& path, const TSVGRenderState& state) {
  if (!TakesMarkers(shape) || FMarkerDepth >= MaxMarkerDepth) return;
  // In the order of TSVGVertexKind.
  const TSVGElement* const markers[] = {ReferencedElement(shape, state.Style.MarkerStart, ekMarker),
                                        ReferencedElement(shape, state.Style.MarkerMid, ekMarker),
                                        ReferencedElement(shape, state.Style.MarkerEnd, ekMarker)};
  if (!markers[vkStart] && !markers[vkMid] && !markers[vkEnd]) return;
  const TOverride deeper(FMarkerDepth, FMarkerDepth + 1);
  for (const TSVGPathVertex& vertex : SVGPathVertices(path)) {
    // Each marker is paid for singly. Once the effort is gone, the remaining vertices are passed
    // over without drawing.
    if (markers[vertex.Kind] && Spend()) RenderMarkerAt(*markers[vertex.Kind], vertex, state);
  }
}

void TFrame::RenderMarkerAt(const TSVGElement& marker, const TSVGPathVertex& vertex,
                            const TSVGRenderState& state) {
  const TSVGLengthContext context = ContextOf(state);
  const TSVGRect rect{0, 0, ShapeLength(marker, "markerWidth", context, laHorizontal, 3),
                      ShapeLength(marker, "markerHeight", context, laVertical, 3)};
  // Unless the units are userSpaceOnUse, the marker grows with the pen: a markerWidth of 3 on a
  // pen of width 2 covers 6 units.
  const double scale = AttributeIs(marker, "markerUnits", "userSpaceOnUse") ? 1 : state.Style.Pen.Width;
  const TSVGComputedStyle& style = StyleOf(marker);
  // Written as !(scale > 0) so that NaN is turned away along with zero.
  if (!Spend(EffortOf(marker, style)) || rect.IsEmpty() || !(scale > 0) || !style.IsDisplayed()) return;
  // A marker met again inside its own content is a circular reference, which draws nothing.
  if (std::ranges::count(FActiveEffects, &marker) > 0) return;

  const TViewBoxFit fit =
      FitViewBox(ViewBoxOf(marker), TSVGPreserveAspectRatioReadHelper::ReadAttribute(marker), rect);
  // The reference point is given in the marker's content space, so it goes through the fit first.
  // With a viewBox of 0 0 10 10 in a 3 by 3 viewport, a refX of 5 becomes 1.5.
  const TSVGPoint reference = fit.Matrix.Transform(
      {ShapeLength(marker, "refX", context, laHorizontal), ShapeLength(marker, "refY", context, laVertical)});
  const double angle =
      AttributeIs(marker, "orient", "auto") ? vertex.AutoAngle() : AngleOf(marker.GetAttribute("orient"));
  // The steps apply from first to last: the reference point goes to the origin, is scaled and
  // turned there, and then moves to the vertex. With a reference X of 1.5, a scale of 2, no angle
  // and a vertex at X 100, the viewport's left edge lands at 97. The fit is left out, since
  // RenderViewportContent puts it in front.
  const TSVGMatrix placement = TSVGMatrix::Translation(-reference.X, -reference.Y)
                                   .Compose(TSVGMatrix::Scaling(scale, scale))
                                   .Compose(TSVGMatrix::Rotation(angle))
                                   .Compose(TSVGMatrix::Translation(vertex.Position.X, vertex.Position.Y))
                                   .Compose(state.Matrix);
  // This entry is what the test for circular references above looks for, so it must stay until the
  // content is drawn.
  const TPushed active(FActiveEffects, &marker);
  RenderViewportContent(marker, {placement, state.Viewport, style, state.OpacityFactor}, {rect, fit});
}

}  // namespace kivsvg
