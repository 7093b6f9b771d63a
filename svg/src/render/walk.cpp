// The walk over the tree: states, containers and viewports.

#include <kivsvg/path.h>

#include "conditions.h"
#include "render/frame.h"

namespace kivsvg {

TFrame::TFrame(TSVGRenderer& renderer, TSVGDocument& document, TSVGRenderBackend& backend)
    : FRenderer(renderer),
      FDocument(document),
      FBackend(backend),
      FStyles(renderer.StyleResolver()),
      FCapabilities(backend.Capabilities()),
      FDocumentFonts(renderer.Fonts),
      FEffortLeft(renderer.EffortLimit),
      FActiveDocuments{&document},
      FDocumentNames{{&document, {document.BaseURI, SVGDocumentKey(document.BaseURI), document.BaseURI}}} {}

// The style resolver comes from the renderer, and BaseOf captures this frame. It must be taken
// away here, or the resolver would keep a call into a destroyed object.
TFrame::~TFrame() {
  FStyles.Unload();
  FStyles.BaseOf = nullptr;
}

void TFrame::Render(const TSVGMatrix& base, const TSVGRect& viewport) {
  // The resolvers and BaseOf must be in place before LoadDocument, which may need them to fetch
  // linked sheets. The fonts come after it, since they are read from the loaded rules.
  FStyles.DocumentResolver = FRenderer.Documents ? &FDocumentsOfStyles : nullptr;
  FStyles.StyleSheetResolver = FRenderer.StyleSheets;
  FStyles.BaseOf = [this](const TSVGDocument& document) { return BaseOf(document); };
  FStyles.SetLinkHistory(FRenderer.LinkHistory);
  FStyles.LoadDocument(FDocument);
  LoadDocumentFonts();

  const TSVGRenderState state{.Matrix = base, .Viewport = viewport};
  // Styles are computed against this context, so it must be set before the first element is drawn.
  FStyles.LengthContext = ContextOf(state);
  RenderElement(*FDocument.Root(), state);
}

// References can multiply a small document without end, so all work is paid for. False once nothing is left.
bool TFrame::Spend(size_t effort) {
  // The effort is unsigned, so the subtraction is capped: paying 10 with 3 left gives 0 instead of
  // wrapping round to a huge budget. Paying exactly what is left also returns false.
  FEffortLeft -= std::min(effort, FEffortLeft);
  return FEffortLeft > 0;
}

TSVGLengthContext TFrame::ContextOf(const TSVGRenderState& state) const {
  TSVGLengthContext context{.Viewport = state.Viewport, .DPI = FRenderer.Resolution};
  const double fontSize =
      state.Style.FontSize.Resolve(context.FontSize, context.FontSize, context.XHeight, context.DPI);
  // A font size of zero, a negative one or NaN keeps the defaults of the context. Otherwise the
  // x-height is taken as half the size, so 20 gives 10.
  if (fontSize > 0) {
    context.FontSize = fontSize;
    context.XHeight = fontSize / 2;
  }
  return context;
}

TSVGRenderState TFrame::StateOf(const TSVGElement& element, const TSVGRenderState& parent) {
  // An element is in place only if its parent was entered in place as well. Content reached
  // through a reference has another parent than the state it is drawn with, so it and its
  // descendants get null. A root counts only at depth 0.
  const bool inPlace = element.Parent() ? element.Parent() == parent.InPlace : FDepth == 0;
  Spend(EffortOf(element, parent.Style));
  // The element's own transform is applied first and the parent's after it.
  TSVGRenderState state{.Matrix = TSVGMatrixReadHelper::ReadAttribute(element).Compose(parent.Matrix),
                        .Viewport = parent.Viewport,
                        .Style = FStyles.ComputeStyle(element, parent.Style),
                        .OpacityFactor = parent.OpacityFactor,
                        .InPlace = inPlace ? &element : nullptr};
  if (element.Kind() == ekSVG) state.Style = StyleInOwnViewport(element, parent.Style, state);
  return state;
}

// The lengths that an `svg` sets act in its content, so their percentages refer to the viewport that it
// makes. Its own size is measured first, in its parent's viewport and its own font.
TSVGComputedStyle TFrame::StyleInOwnViewport(const TSVGElement& svg, const TSVGComputedStyle& parent,
                                             const TSVGRenderState& state) {
  TSVGRenderState inner = state;
  // This uses the style from the first pass, with the parent's viewport, so the size of the `svg`
  // does not depend on the viewport that it makes.
  inner.Viewport = ViewportOf(svg, state).Fit.Inner;
  // The second pass computes the whole style again under the new context. The old one returns when
  // the function is left, also after an exception.
  const TOverride context(FStyles.LengthContext, ContextOf(inner));
  return FStyles.ComputeStyle(svg, parent);
}

const TSVGComputedStyle& TFrame::StyleOf(const TSVGElement& element) {
  // For elements reached by reference, such as markers. Their style does not depend on who refers
  // to them, so one entry for each element is enough for the whole frame.
  if (const auto* known = kiv::FindValue(FStylesInPlace, &element)) return *known;
  return FStylesInPlace.emplace(&element, FStyles.ComputeStyleOf(element)).first->second;
}

void TFrame::AddRectangle(TSVGPath& path, const TSVGRect& rect) {
  TSVGPathHelper::AddRect(path, rect.Left, rect.Top, rect.Width(), rect.Height());
}

bool TFrame::IsDrawn(const TSVGElement& element) const {
  return SVGIsRenderedElement(element) && ConditionsPass(element, FRenderer.Language);
}

void TFrame::RenderElement(const TSVGElement& element, const TSVGRenderState& parent) {
  // The payment comes first, so that even elements that are not drawn cost something and a large
  // hidden tree cannot be walked for free.
  if (!Spend() || FDepth >= MaxRenderDepth || !IsDrawn(element)) return;
  if (element.Kind() == ekUse) {
    // A `use` gets no state of its own here: the group made for it is drawn with the parent's
    // state, and goes through this method like any other element.
    return WithExpansion(element, parent, [&](const TSVGElement& group) { RenderElement(group, parent); });
  }
  const TSVGRenderState state = StateOf(element, parent);
  if (!state.Style.IsDisplayed()) return;
  ++FRenderer.FRenderedElements;

  const TOverride deeper(FDepth, FDepth + 1);
  if (state.Style.ColorInterpolation == parent.Style.ColorInterpolation)
    return RenderShielded(element, state);
  FBackend.SetColorInterpolation(state.Style.ColorInterpolation);
  // The backend holds this setting across elements, so it must go back to the parent's value even
  // if drawing raises. RunAll does that and then passes the exception on.
  RunAll([&] { RenderShielded(element, state); },
         [&] { FBackend.SetColorInterpolation(parent.Style.ColorInterpolation); });
}

// The element without its clip, mask and filter.
void TFrame::RenderSelf(const TSVGElement& element, const TSVGRenderState& state) {
  if (element.Kind() == ekSVG) return InBackgroundRoot(element, [&] { RenderViewport(element, state); });
  // Text is kept out of this branch, since it is laid out as a whole instead of being drawn child
  // by child.
  if (element.Kind() != ekText && element.IsContainer()) {
    return InBackgroundRoot(element, [&] {
      WithGroupOpacity(state, [&](const TSVGRenderState& inner) { RenderChildren(element, inner); });
    });
  }
  // Tested only after the containers: visibility is inherited but can be set again, so a hidden
  // group may hold a visible child.
  if (state.Style.Visibility != svVisible) return;
  if (element.Kind() == ekImage) return RenderImage(element, state);
  if (element.Kind() == ekText) return RenderText(element, state);
  if (IsSVGShapeElement(element)) RenderShape(element, state);
}

void TFrame::RenderChildren(const TSVGElement& element, const TSVGRenderState& state) {
  for (const TSVGElement& child : element.ChildElements()) {
    RenderElement(child, state);
    // A `switch` ends at its first child that passes the conditions. IsDrawn does not ask for the
    // display property, so a child that is not displayed still takes the choice.
    if (FEffortLeft == 0 || (element.Kind() == ekSwitch && IsDrawn(child))) break;
  }
}

TFrame::TViewport TFrame::ViewportOf(const TSVGElement& svg, const TSVGRenderState& state) const {
  // The root's x and y are ignored, and only the root takes the view of the renderer, which
  // replaces its own viewBox and aspect ratio where it has them.
  const bool isRoot = &svg == FDocument.Root();
  const TSVGLengthContext context = ContextOf(state);
  const TSVGRect rect =
      TSVGRect::CreateSize(isRoot ? 0 : ShapeLength(svg, "x", context, laHorizontal),
                           isRoot ? 0 : ShapeLength(svg, "y", context, laVertical),
                           ShapeLength(svg, "width", context, laHorizontal, state.Viewport.Width()),
                           ShapeLength(svg, "height", context, laVertical, state.Viewport.Height()));
  const TSVGView& view = FRenderer.View;
  TViewBoxFit fit =
      FitViewBox(isRoot && view.HasViewBox ? view.ViewBox : ViewBoxOf(svg),
                 isRoot && view.HasAspectRatio ? view.AspectRatio
                                               : TSVGPreserveAspectRatioReadHelper::ReadAttribute(svg),
                 rect);
  // The view's transform acts on the content before the fit, and so is in units of the viewBox.
  if (isRoot && view.HasTransform) fit.Matrix = view.Transform.Compose(fit.Matrix);
  return {rect, fit};
}

void TFrame::RenderViewport(const TSVGElement& svg, const TSVGRenderState& state) {
  const TViewport viewport = ViewportOf(svg, state);
  if (!viewport.Rect.IsEmpty()) RenderViewportContent(svg, state, viewport);
}

// For an `svg` or a marker. The matrix of `state` is that of the space in which the viewport lies.
void TFrame::RenderViewportContent(const TSVGElement& element, TSVGRenderState state,
                                   const TViewport& viewport) {
  // The clip must be worked out before the state changes, as its lengths belong to the outer
  // viewport.
  const TSVGRect clip = state.Style.Clip.Narrow(viewport.Rect, ContextOf(state));
  // The clip lies in the space around the viewport, so it needs the matrix from before the fit,
  // which the exchange hands back.
  const TSVGMatrix outer = std::exchange(state.Matrix, viewport.Fit.Matrix.Compose(state.Matrix));
  // From here percentages measure the content: with a viewBox 100 wide in a viewport 200 wide, 50%
  // means 50 units, drawn 100 wide.
  state.Viewport = viewport.Fit.Inner;
  const TOverride context(FStyles.LengthContext, ContextOf(state));
  InRectangle(state.Style.Overflow == ovHidden, clip, outer, [&] {
    WithGroupOpacity(state, [&](const TSVGRenderState& inner) { RenderChildren(element, inner); });
  });
}

}  // namespace kivsvg
