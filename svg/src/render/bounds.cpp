// Bounding boxes. Markers never count, strokes only where asked for.

#include "render/frame.h"

namespace kivsvg {

// Flattened, so that the control points of a curve do not count. FFlattened is shared, and each
// call overwrites the last outline.
TSVGRect TFrame::PathBounds(const TSVGPath& path) {
  FFlattened.Flatten(path, {}, SVGDefaultTolerance);
  return FFlattened.Bounds();
}

// In the element's own coordinates; BoundsInParent applies its transform afterwards.
TSVGRect TFrame::BoundsOf(const TSVGElement& element, const TSVGRenderState& state, bool withStrokes) {
  if (IsSVGShapeElement(element)) {
    const TScratchPath path(FPaths);
    if (!BuildShape(element, state, *path)) return {};
    return Enlarged(PathBounds(*path), withStrokes ? StrokeReach(state.Style) : 0);
  }
  if (element.Kind() == ekImage) return ImageBounds(element, state);
  if (element.Kind() == ekText) {
    const TSVGTextLayout layout = LayoutOf(element, state);
    double reach = 0;
    // The widest stroke among the runs enlarges the whole box: reaches of 2 and 5 give 5. Without
    // strokes the span is empty and the reach stays 0.
    for (const TSVGTextRun& run : withStrokes ? layout.Runs() : std::span<const TSVGTextRun>())
      reach = std::max(reach, StrokeReach(run.Style));
    return Enlarged(layout.Bounds(), reach);
  }
  if (element.Kind() != ekSVG)
    return element.IsContainer() ? ContentBounds(element, state, withStrokes) : TSVGRect();

  const TViewport viewport = ViewportOf(element, state);
  if (viewport.Rect.IsEmpty()) return {};
  TSVGRenderState inner = state;
  inner.Viewport = viewport.Fit.Inner;
  const TOverride context(FStyles.LengthContext, ContextOf(inner));  // Styling builds the gradients it meets.
  // Measured in the inner coordinates, then mapped out by the fit. The viewport does not cut the
  // result.
  return ContentBounds(element, inner, withStrokes).Transform(viewport.Fit.Matrix);
}

TSVGRect TFrame::ImageBounds(const TSVGElement& image, const TSVGRenderState& state) {
  const TSVGRect rect = RectOf(image, ContextOf(state));
  const ISVGImageSource* const source = rect.IsEmpty() ? nullptr : ImageOf(image);
  if (!source) return rect;
  const TSVGRect pixels = TSVGRect::CreateSize(0, 0, source->GetWidth(), source->GetHeight());
  const TSVGPreserveAspectRatio aspectRatio = TSVGPreserveAspectRatioReadHelper::ReadAttribute(image);
  // With xMidYMid meet, 100 x 50 pixels in a square of 100 fill 100 x 50, beginning 25 below its
  // top. With slice they would overflow, hence the intersection.
  return pixels.Transform(aspectRatio.ViewBoxTransform(pixels, rect)).Intersect(rect);
}

// Remembering it spares nested masks and filters from measuring the same subtree at every level.
TSVGRect TFrame::ContentBounds(const TSVGElement& container, const TSVGRenderState& state, bool withStrokes) {
  // The key does not tell whether strokes were included, so only bounds without them are
  // remembered. A null key is not stored either, so looking it up finds nothing.
  const TSVGElement* const remembered = withStrokes ? nullptr : state.InPlace;
  if (const TSVGRect* known = kiv::FindValue(FContentBoundsInPlace, remembered)) return *known;
  const TOverride deeper(FDepth, FDepth + 1);
  TSVGRect bounds;
  for (const TSVGElement& child : container.ChildElements()) {
    // At a limit the bounds gathered so far are returned.
    if (!Spend() || FDepth > MaxRenderDepth) break;
    bounds = bounds.Union(BoundsInParent(child, state, withStrokes));
  }
  if (remembered) FContentBoundsInPlace[remembered] = bounds;
  return bounds;
}

TSVGRect TFrame::BoundsInParent(const TSVGElement& element, const TSVGRenderState& parent, bool withStrokes) {
  TSVGRect bounds;
  // The group that stands for the use element comes back through this method and takes the other
  // branch, with the same parent state.
  if (element.Kind() == ekUse) {
    WithExpansion(element, parent,
                  [&](const TSVGElement& group) { bounds = BoundsInParent(group, parent, withStrokes); });
  } else if (SVGIsRenderedElement(element)) {
    const TSVGRenderState state = StateOf(element, parent);
    if (state.Style.IsDisplayed())
      bounds = BoundsOf(element, state, withStrokes).Transform(TSVGMatrixReadHelper::ReadAttribute(element));
  }
  return bounds;
}

}  // namespace kivsvg
