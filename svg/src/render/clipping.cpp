// Clip paths and masks. A clip path of one plain shape becomes a clip of the backend. Any other is drawn as
// white silhouettes into a layer, which is then used as an alpha mask.

#include <algorithm>

#include "conditions.h"
#include "render/frame.h"

namespace kivsvg {
namespace {

constexpr TSVGPaint White = TSVGPaint::CreateColor(TSVGColor::FromBytes(255, 255, 255));

}  // namespace

// The element with its clip, mask and filter.
void TFrame::RenderShielded(const TSVGElement& element, const TSVGRenderState& state) {
  const auto* const clip =
      Can(bcClipPath) ? ReferencedElement(element, state.Style.ClipPath, ekClipPath) : nullptr;
  const auto* const mask = Can(bcMask) ? ReferencedElement(element, state.Style.Mask, ekMask) : nullptr;
  if (!clip && !mask) return RenderFiltered(element, state);
  if (std::ranges::count(FActiveEffects, mask) > 0) return;

  const TLazyBox box([&] { return BoundsOf(element, state); });
  // A clip that the backend keeps would also clip what the filter reads, which SVG clips only after it.
  const bool filtered = !state.Style.Filter.empty() && Can(bcFilter);
  const std::vector<TClipShape> shapes =
      clip && !filtered ? ClipShapeChain(*clip, state, box) : std::vector<TClipShape>();
  InLayer(mask || (clip && shapes.empty()), {}, 1, [&] {
    if (!shapes.empty()) {
      InClipShapes(shapes, [&] { RenderFiltered(element, state); });
    } else {
      RenderFiltered(element, state);
      if (clip) RenderClipAsMask(*clip, state, box);
    }
    if (mask) RenderMaskContent(*mask, state, box);
  });
}

// A clip path of one plain shape, which may itself be clipped by another such, and so on: the backend keeps
// them all as clips, each of which holds a byte for every pixel that it touches, where a mask would hold a
// layer. Empty for any other.
std::vector<TFrame::TClipShape> TFrame::ClipShapeChain(const TSVGElement& clipPath,
                                                       const TSVGRenderState& user, const TLazyBox& box) {
  std::vector<TClipShape> chain;
  for (const TSVGElement* clip = &clipPath; clip;) {
    const TSVGElement* const shape = clip->FirstElementChild();
    if (!shape || shape->NextElementSibling() || !IsSVGShapeElement(*shape) ||
        chain.size() >= MaxClipMaskDepth)
      return {};
    const TSVGRenderState content = ContentState(*clip, "clipPathUnits", user, box);
    TSVGRenderState shapeState = StateOf(*shape, content);
    // A shape clipped itself, by its attribute or by CSS, is drawn as a mask.
    if (!shapeState.Style.ClipPath.empty() || !SVGDrawsSilhouette(shapeState.Style)) return {};
    chain.push_back({shape, std::move(shapeState)});
    const TSVGElement* const further = ReferencedElement(*clip, content.Style.ClipPath, ekClipPath);
    // Clipping by one clip path twice changes nothing.
    const bool repeats = std::ranges::any_of(
        chain, [&](const TClipShape& known) { return further && known.Shape->Parent() == further; });
    clip = repeats ? nullptr : further;
  }
  return chain;
}

void TFrame::InClipShapes(std::span<const TClipShape> shapes, const std::function<void()>& draw) {
  if (shapes.empty()) return draw();
  const TScratchPath path(FPaths);
  const TClipShape& first = shapes.front();
  if (!BuildShape(*first.Shape, first.State, *path)) path->Clear();
  InClip(*path, first.State.Matrix, first.State.Style.ClipRule,
         [&] { InClipShapes(shapes.subspan(1), draw); });
}

// The state of the content of a clip path or a mask. A mask's content inherits from the element that uses it;
// a clip path's, as any element's, from the clip path's own ancestors (its clip-rule above all). A clip
// path's own transform acts after its units.
TSVGRenderState TFrame::ContentState(const TSVGElement& owner, std::string_view unitsName,
                                     const TSVGRenderState& user, const TLazyBox& box) {
  const bool isClip = owner.Kind() == ekClipPath;
  TSVGComputedStyle style =
      isClip && owner.Parent() ? FStyles.ComputeStyleOf(owner) : FStyles.ComputeStyle(owner, user.Style);
  TSVGMatrix matrix = isClip ? TSVGMatrixReadHelper::ReadAttribute(owner).Compose(user.Matrix) : user.Matrix;
  if (IsBoxUnits(owner, unitsName)) matrix = box().UnitSquareTransform().Compose(matrix);
  return {matrix, user.Viewport, std::move(style), user.OpacityFactor};
}

void TFrame::RenderClipAsMask(const TSVGElement& clipPath, const TSVGRenderState& user, const TLazyBox& box) {
  if (FClipMaskDepth >= MaxClipMaskDepth) return;
  const TOverride deeper(FClipMaskDepth, FClipMaskDepth + 1);
  const TPushed active(FActiveEffects, &clipPath);
  const TSVGRenderState state = ContentState(clipPath, "clipPathUnits", user, box);
  const TSVGElement* const further = ReferencedElement(clipPath, state.Style.ClipPath, ekClipPath);
  const auto draw = [&] {
    FillClipShapes(clipPath, state);
    if (further && further != &clipPath) RenderClipAsMask(*further, user, box);
  };
  FBackend.PushMaskLayer();
  const TOverride layered(FLayerDepth, FLayerDepth + 1);
  RunAll(draw, [this] { FBackend.PopLayerAsMask(mmAlpha); });
}

void TFrame::FillClipShapes(const TSVGElement& container, const TSVGRenderState& state) {
  const TOverride deeper(FDepth, FDepth + 1);
  for (const TSVGElement& child : container.ChildElements()) {
    if (!Spend() || FDepth > MaxRenderDepth) break;
    if (!ConditionsPass(child, FRenderer.Language)) continue;
    if (child.Kind() == ekUse) {
      WithExpansion(child, state, [&](const TSVGElement& group) { FillSilhouette(group, state); });
    } else if (child.Kind() == ekText || IsSVGShapeElement(child)) {
      FillSilhouette(child, state);
    }
  }
}

// Of a shape, of text or of the group that a `use` expanded to.
void TFrame::FillSilhouette(const TSVGElement& element, const TSVGRenderState& parent) {
  const TSVGRenderState state = StateOf(element, parent);
  if (!SVGDrawsSilhouette(state.Style)) return;
  const bool isGroup = element.Kind() == ekGroup;
  const bool isText = element.Kind() == ekText;
  const TSVGTextLayout layout = isText ? LayoutOf(element, state) : TSVGTextLayout();
  const TScratchPath path(FPaths);
  if (!isGroup && !(isText ? BuildTextPath(layout, *path) : BuildShape(element, state, *path))) return;

  // A reference back to a clip path being drawn is in error and ignored (SVG 1.1, section 14.3.5).
  const TSVGElement* clip = ReferencedElement(element, state.Style.ClipPath, ekClipPath);
  if (std::ranges::count(FActiveEffects, clip) > 0) clip = nullptr;
  InLayer(clip != nullptr, {}, 1, [&] {
    if (isGroup) {
      FillClipShapes(element, state);
    } else if (isText) {
      FillGlyphSilhouettes(layout, state);
    } else {
      FBackend.FillPath(*path, state.Matrix, White, state.Style.ClipRule, 1);
    }
    if (!clip) return;
    RenderClipAsMask(*clip, state,
                     TLazyBox([&] { return isGroup ? BoundsOf(element, state) : PathBounds(*path); }));
  });
}

void TFrame::RenderMaskContent(const TSVGElement& mask, const TSVGRenderState& user, const TLazyBox& box) {
  const TPushed active(FActiveEffects, &mask);
  const TSVGRenderState state = ContentState(mask, "maskContentUnits", user, box);
  const TSVGRect region = EffectRegionOf(mask, "maskUnits", box(), ContextOf(user));
  const auto interpolateAs = [&](const TSVGRenderState& which) {
    if (state.Style.ColorInterpolation == user.Style.ColorInterpolation) return;
    FBackend.SetColorInterpolation(which.Style.ColorInterpolation);
  };
  FBackend.PushMaskLayer();
  const TOverride layered(FLayerDepth, FLayerDepth + 1);
  RunAll([&] { InRectangle(!region.IsEmpty(), region, user.Matrix, [&] { RenderChildren(mask, state); }); },
         [&] { interpolateAs(state); }, [&] { FBackend.PopLayerAsMask(mmLuminance); },
         [&] { interpolateAs(user); });
}

// Each glyph is a shape of its own, so that no clip rule cuts one glyph out of another where they overlap.
void TFrame::FillGlyphSilhouettes(const TSVGTextLayout& layout, const TSVGRenderState& state) {
  const TScratchPath outline(FPaths);
  for (const TSVGTextRun& run : layout.Runs()) {
    for (const TSVGGlyph& glyph : run.Glyphs) {
      outline->Clear();
      if (SVGAppendGlyphRun(run.Font, {&glyph, 1}, *outline) && !outline->IsEmpty())
        FBackend.FillPath(*outline, state.Matrix, White, state.Style.ClipRule, 1);
    }
  }
}

}  // namespace kivsvg
