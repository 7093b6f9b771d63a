// The entry points: sizes, scales and frames.

#include <climits>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kivsvg/strings.h>

#include "render/frame.h"

namespace kivsvg {
namespace {

bool RootFillsItsViewport(const TSVGElement& root) {
  const auto isRelative = [&](std::string_view name) {
    TSVGLength length;
    TSVGLengthReadHelper::ReadAttribute(length, root, name);
    return !root.HasAttribute(name) || length.LengthUnit == luPercent;
  };
  return isRelative("width") && isRelative("height");
}

}  // namespace

bool TSVGRenderer::DocumentSize(const TSVGDocument& document, int& width, int& height) const {
  width = height = 0;
  const TSVGElement* const root = document.Root();
  if (!root || root->Kind() != ekSVG) return false;
  const TSVGRect viewBox = ViewBoxOf(*root);
  const TSVGPoint natural =
      viewBox.IsEmpty() ? TSVGPoint{300, 150} : TSVGPoint{viewBox.Width(), viewBox.Height()};
  const TSVGLengthContext context{.Viewport = {0, 0, natural.X, natural.Y}, .DPI = Resolution};
  const double exactWidth = ShapeLength(*root, "width", context, laHorizontal, natural.X);
  const double exactHeight = ShapeLength(*root, "height", context, laVertical, natural.Y);
  if (!(exactWidth > 0 && exactWidth <= INT_MAX && exactHeight > 0 && exactHeight <= INT_MAX)) return false;
  width = kiv::Ceil(exactWidth);
  height = kiv::Ceil(exactHeight);
  return true;
}

void TSVGRenderer::Render(TSVGDocument& document, TSVGRenderBackend& backend) {
  if (int width = 0, height = 0; DocumentSize(document, width, height))
    RenderToSize(document, backend, width, height);
}

void TSVGRenderer::RenderToSize(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height) {
  RenderScaled(document, backend, width, height, false);
}

void TSVGRenderer::RenderToFit(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height) {
  RenderScaled(document, backend, width, height, true);
}

void TSVGRenderer::RenderScaled(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height,
                                bool keepAspect) {
  if (width < 1 || height < 1) throw ESVGRender(kiv::Format(SErrFrameHasNoExtent, width, height));
  const TSVGRect frame = TSVGRect::CreateSize(0, 0, width, height);
  int ownWidth = 0;
  int ownHeight = 0;
  const bool hasOwnSize =
      DocumentSize(document, ownWidth, ownHeight) && !RootFillsItsViewport(*document.Root());
  const TSVGRect viewport = hasOwnSize ? TSVGRect::CreateSize(0, 0, ownWidth, ownHeight) : frame;
  const TSVGMatrix base =
      TSVGPreserveAspectRatio{keepAspect ? paXMidYMid : paNone}.ViewBoxTransform(viewport, frame);

  backend.BeginFrame(width, height);
  RunAll([&] { RenderInFrame(document, backend, base, viewport); }, [&] { backend.EndFrame(); });
}

void TSVGRenderer::RenderInFrame(TSVGDocument& document, TSVGRenderBackend& backend, const TSVGMatrix& base,
                                 const TSVGRect& frame) {
  FRenderedElements = 0;
  FLoadedFontFaces = 0;
  if (document.Root()) TFrame(*this, document, backend).Render(base, frame);
}

void RenderSVGDocument(TSVGDocument& document, TSVGRenderBackend& backend) {
  TSVGRenderer().Render(document, backend);
}

}  // namespace kivsvg
