// One frame of a renderer: the walk over the tree, and all that lasts only as long. Each group of members has
// a source of its own.

#pragma once

#include <algorithm>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <kivsvg/geom.h>
#include <kivsvg/read.h>
#include <kivsvg/render.h>
#include <kivsvg/svgfont.h>
#include <kivsvg/text.h>

#include "effort.h"
#include "render/scopes.h"
#include "render/units.h"

namespace kivsvg {

// What an element hands down to its content.
struct TSVGRenderState {
  TSVGMatrix Matrix;  // From user space to pixels.
  TSVGRect Viewport;  // What percentages refer to.
  TSVGComputedStyle Style;
  double OpacityFactor = 1;  // The group opacities that did not become layers.

  // The element, if it was reached by plain descent from the root. Only such a one is met in no other state.
  const TSVGElement* InPlace = nullptr;
};

// A bounding box, measured when it is first needed.
class TLazyBox {
 public:
  explicit TLazyBox(std::function<TSVGRect()> measure) : FMeasure(std::move(measure)) {}

  const TSVGRect& operator()() const {
    if (!FBox) FBox = FMeasure();
    return *FBox;
  }

 private:
  std::function<TSVGRect()> FMeasure;
  mutable std::optional<TSVGRect> FBox;
};

// A state parameter is that of the element beside it; one called `parent` is that of the element's parent.
class TFrame {
 public:
  TFrame(TSVGRenderer& renderer, TSVGDocument& document, TSVGRenderBackend& backend);
  TFrame(const TFrame&) = delete;
  TFrame& operator=(const TFrame&) = delete;
  ~TFrame();

  void Render(const TSVGMatrix& base, const TSVGRect& viewport);

  // The style that an element has where it stands. It must not be a copy, whose address may be used again.
  const TSVGComputedStyle& StyleOf(const TSVGElement& element);

  // What a reference in `from` names, in any document; or null.
  const TSVGElement* ReferencedElement(const TSVGElement& from, std::string_view reference);
  const ISVGImageSource* ImageOf(const TSVGElement& element);

 private:
  // walk.cpp
  struct TViewport {
    TSVGRect Rect;
    TViewBoxFit Fit;
  };
  bool Spend(size_t effort = 1);
  bool SpendOnBytes(size_t bytes) { return Spend(bytes / BytesPerEffort); }
  bool Can(TSVGBackendCapability capability) const { return FCapabilities.Contains(capability); }
  bool LayerNeeded(const TSVGComputedStyle& style) const { return style.Opacity < 1 && Can(bcGroupOpacity); }
  TSVGLengthContext ContextOf(const TSVGRenderState& state) const;
  TSVGRenderState StateOf(const TSVGElement& element, const TSVGRenderState& parent);
  TSVGComputedStyle StyleInOwnViewport(const TSVGElement& svg, const TSVGComputedStyle& parent,
                                       const TSVGRenderState& state);
  bool IsDrawn(const TSVGElement& element) const;
  void RenderElement(const TSVGElement& element, const TSVGRenderState& parent);
  void RenderSelf(const TSVGElement& element, const TSVGRenderState& state);
  void RenderChildren(const TSVGElement& element, const TSVGRenderState& state);
  TViewport ViewportOf(const TSVGElement& svg, const TSVGRenderState& state) const;
  void RenderViewport(const TSVGElement& svg, const TSVGRenderState& state);
  void RenderViewportContent(const TSVGElement& element, TSVGRenderState state, const TViewport& viewport);

  // bounds.cpp: boxes in the element's own user space, and in its parent's. With strokes, a box holds all
  // that the element paints but its markers.
  TSVGRect PathBounds(const TSVGPath& path);
  TSVGRect BoundsOf(const TSVGElement& element, const TSVGRenderState& state, bool withStrokes = false);
  TSVGRect ImageBounds(const TSVGElement& image, const TSVGRenderState& state);
  TSVGRect ContentBounds(const TSVGElement& container, const TSVGRenderState& state,
                         bool withStrokes = false);
  TSVGRect BoundsInParent(const TSVGElement& element, const TSVGRenderState& parent, bool withStrokes);

  // shapes.cpp
  bool BuildShape(const TSVGElement& shape, const TSVGRenderState& state, TSVGPath& path);
  void RenderShape(const TSVGElement& shape, const TSVGRenderState& state);
  void StrokeOutline(const TSVGPath& path, const TSVGComputedStyle& style, const TSVGRenderState& state,
                     double factor);
  void RenderMarkers(const TSVGElement& shape, const TSVGPath& path, const TSVGRenderState& state);
  void RenderMarkerAt(const TSVGElement& marker, const TSVGPathVertex& vertex, const TSVGRenderState& state);

  // patterns.cpp. With a pen it is the stroke that is painted.
  TSVGPaint PaintIfPattern(const TSVGPath& path, const TSVGPaint& paint, TSVGFillRule rule,
                           const TSVGPen* pen, const TSVGRenderState& state, double opacity);
  bool HoldsMarkers(const TSVGElement& pattern);
  struct TTilingPlace {
    TSVGRect First;        // The top left tile, in the space of the tiles.
    TSVGMatrix Content;    // From the content to a tile at the origin.
    TSVGMatrix ToFrame;    // From the space of the tiles to the frame.
    double PaintedPixels;  // Of the box that the pattern paints.
  };
  bool LayTileImage(const TSVGElement& pattern, const TTilingPlace& place, TSVGRenderState& tile,
                    const TSVGPath& path, TSVGFillRule rule, const TSVGPen* pen, const TSVGMatrix& matrix,
                    double opacity);

  // clipping.cpp
  void RenderShielded(const TSVGElement& element, const TSVGRenderState& state);
  struct TClipShape {
    const TSVGElement* Shape;
    TSVGRenderState State;
  };
  std::vector<TClipShape> ClipShapeChain(const TSVGElement& clipPath, const TSVGRenderState& user,
                                         const TLazyBox& box);
  void InClipShapes(std::span<const TClipShape> shapes, const std::function<void()>& draw);
  TSVGRenderState ContentState(const TSVGElement& owner, std::string_view unitsName,
                               const TSVGRenderState& user, const TLazyBox& box);
  void RenderClipAsMask(const TSVGElement& clipPath, const TSVGRenderState& user, const TLazyBox& box);
  void FillClipShapes(const TSVGElement& container, const TSVGRenderState& state);
  void FillSilhouette(const TSVGElement& element, const TSVGRenderState& parent);
  void FillGlyphSilhouettes(const TSVGTextLayout& layout, const TSVGRenderState& state);
  void RenderMaskContent(const TSVGElement& mask, const TSVGRenderState& user, const TLazyBox& box);

  // filtering.cpp
  void RenderFiltered(const TSVGElement& element, const TSVGRenderState& state);

  // textdrawing.cpp
  void LoadDocumentFonts();
  void LoadNamedFont(const TSVGElement& fontFace);
  TSVGTextLayout LayoutOf(const TSVGElement& text, const TSVGRenderState& state);
  bool SpendOnOutlines(const TSVGTextLayout& layout);
  void RenderText(const TSVGElement& text, const TSVGRenderState& state);
  void RenderRun(const TSVGTextRun& run, const TSVGRenderState& state, double factor);
  void RenderDecoration(const TSVGTextBand& band, const TSVGRenderState& state, double factor);
  bool BuildTextPath(const TSVGTextLayout& layout, TSVGPath& path);

  // images.cpp
  void RenderImage(const TSVGElement& image, const TSVGRenderState& state);
  bool RenderImageDocument(const TSVGElement& image, const TSVGRenderState& state);

  // references.cpp
  struct TDocumentNames {
    std::string Reference;  // Leads to it from any document.
    std::string Key;
    std::string Base;  // What its own references are relative to, and the folder that they may read.
  };
  const TSVGElement* ReferencedElement(const TSVGElement& from, std::string_view reference,
                                       TSVGElementKind kind);
  const TSVGDocument& SourceDocument(const TSVGElement& element) const;
  const std::string& BaseOf(const TSVGDocument& document) const;
  // The reference with the element's xml:base applied, for a resolver given the base URI of its document.
  std::string PlacedReference(const TSVGElement& element, std::string_view reference) const;
  const TSVGDocument* ExternalDocumentOf(const TSVGElement& element, std::string_view path);
  TSVGDocument* ResolveDocument(std::string_view path, std::string_view placed, const std::string& base,
                                bool moves);
  bool IsBeingDrawn(const TSVGDocument& document);
  void Import(TSVGElement& copy, const TSVGDocument& source);
  using TGroupAction = std::function<void(const TSVGElement& group)>;
  void WithExpansion(const TSVGElement& use, const TSVGRenderState& parent, const TGroupAction& action);
  void WithExternalExpansion(const TSVGElement& use, const TSVGRenderState& parent,
                             const TGroupAction& action);

  // These run `draw` inside a layer or a clip, and end that whatever happens.
  void InLayer(bool wanted, const TSVGRect& bounds, double opacity, const auto& draw) {
    if (!wanted) return draw();
    FBackend.PushLayer(bounds, opacity, true);
    const TOverride layered(FLayerDepth, FLayerDepth + 1);
    RunAll(draw, [this] { FBackend.PopLayer(); });
  }

  // Runs `draw`; if `group` starts a background for the filters within it, with that background in force and,
  // unless `group` is the root, in a layer of its own.
  void InBackgroundRoot(const TSVGElement& group, const std::function<void()>& draw);

  void InClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule, const auto& draw) {
    FBackend.PushClip(path, matrix, rule);
    RunAll(draw, [this] { FBackend.PopClip(); });
  }

  void InRectangle(bool wanted, const TSVGRect& rect, const TSVGMatrix& matrix, const auto& draw) {
    if (!wanted || !Can(bcClipPath)) return draw();
    const TScratchPath path(FPaths);
    AddRectangle(*path, rect);
    InClip(*path, matrix, frNonZero, draw);
  }

  // Calls draw(state) with the style's opacity applied to all of it: as a layer or else as a factor.
  void WithGroupOpacity(const TSVGRenderState& state, const auto& draw) {
    if (state.Style.Opacity >= 1 || LayerNeeded(state.Style)) {
      return InLayer(LayerNeeded(state.Style), {}, state.Style.Opacity, [&] { draw(state); });
    }
    TSVGRenderState faded = state;
    faded.OpacityFactor *= state.Style.Opacity;
    draw(faded);
  }

  static void AddRectangle(TSVGPath& path, const TSVGRect& rect);

  TSVGRenderer& FRenderer;
  TSVGDocument& FDocument;
  TSVGRenderBackend& FBackend;
  TSVGStyleResolver& FStyles;
  const TSVGBackendCapabilities FCapabilities;
  TSVGDocumentFontProvider FDocumentFonts;

  size_t FEffortLeft;
  size_t FDepth = 0;
  int FClipMaskDepth = 0;
  int FLayerDepth = 0;  // The layers pushed and not yet popped.
  // The group that starts the background of the filters within it, and the depth of its layer.
  struct TBackgroundRoot {
    const TSVGElement* Group = nullptr;
    int Depth = 0;
  } FBackgroundRoot;
  int FMarkerDepth = 0;
  int FExternalDepth = 0;
  bool FInPattern = false;
  std::vector<const TSVGElement*> FActiveEffects;  // Clip paths, masks, filters and markers being drawn.
  std::vector<const TSVGDocument*> FActiveDocuments;

  // How the style resolver reaches other documents: through the frame, which gives each one its place.
  class TDocumentsOfFrame : public ISVGDocumentResolver {
   public:
    explicit TDocumentsOfFrame(TFrame& frame) : FFrame(frame) {}
    TSVGDocument* ResolveDocument(std::string_view reference, std::string_view baseURI) override;

   private:
    TFrame& FFrame;
  } FDocumentsOfStyles{*this};

  TPathPool FPaths;
  TSVGPolyPath FFlattened;
  std::unordered_map<const TSVGDocument*, TDocumentNames> FDocumentNames;
  std::unordered_map<const TSVGElement*, TSVGComputedStyle> FStylesInPlace;
  std::unordered_map<const TSVGElement*, TSVGRect> FContentBoundsInPlace;
  std::unordered_map<const TSVGElement*, bool> FPatternsWithMarkers;
};

inline bool IsPatternPaint(const TSVGPaint& paint) {
  return paint.Kind == spServer && paint.Server && paint.Server->GetPaintServerKind() == pkPattern;
}

inline bool HasFill(const TSVGComputedStyle& style) { return style.Fill.Kind != spNone; }
inline bool HasStroke(const TSVGComputedStyle& style) {
  return style.Stroke.Kind != spNone && style.Pen.Width > 0;
}

// How far a stroke may reach beyond its path: half its width, drawn out by a miter or a square cap's corner.
inline double StrokeReach(const TSVGComputedStyle& style) {
  return HasStroke(style) ? std::max(std::numbers::sqrt2, style.Pen.MiterLimit) * style.Pen.Width / 2 : 0;
}

inline bool SVGDrawsSilhouette(const TSVGComputedStyle& style) {
  return style.IsDisplayed() && style.Visibility == svVisible;
}

}  // namespace kivsvg
