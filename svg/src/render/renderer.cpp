// The entry points: sizes, scales and frames.

#include <climits>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kivsvg/strings.h>

#include "render/frame.h"

namespace kivsvg {
namespace {

// Works out a document's size, maps it to a frame of whole pixels and has a TFrame draw it between
// the backend's BeginFrame and EndFrame. The public ways to draw differ only in the size and
// scaling that they pass to RenderScaled. A root whose size is relative has no fixed viewport and
// takes the frame as its own.
bool RootFillsItsViewport(const TSVGElement& root) {
  const auto isRelative = [&](std::string_view name) {
    TSVGLength length;
    TSVGLengthReadHelper::ReadAttribute(length, root, name);
    // A missing side counts as relative, like "100%". One absolute side is enough to give the
    // document a size of its own.
    return !root.HasAttribute(name) || length.LengthUnit == luPercent;
  };
  return isRelative("width") && isRelative("height");
}

}  // namespace

bool TSVGRenderer::ExactSize(const TSVGDocument& document, TSVGPoint& size) const {
  const TSVGElement* const root = document.Root();
  if (!root || root->Kind() != ekSVG) return false;
  const TSVGRect viewBox = ViewBoxOf(*root);
  const TSVGPoint natural =
      viewBox.IsEmpty() ? TSVGPoint{300, 150} : TSVGPoint{viewBox.Width(), viewBox.Height()};
  // Percentages are taken of the natural size: a width of 50% with a viewBox 200 wide gives 100.
  const TSVGLengthContext context{.Viewport = {0, 0, natural.X, natural.Y}, .DPI = Resolution};
  double width = ShapeLength(*root, "width", context, laHorizontal, natural.X);
  double height = ShapeLength(*root, "height", context, laVertical, natural.Y);
  // One side given with a viewBox: the other keeps the viewBox's proportions.
  const bool hasWidth = root->HasAttribute("width");
  // With a viewBox of 200 by 100 and only a width of 50, the height becomes 25.
  if (!viewBox.IsEmpty() && hasWidth != root->HasAttribute("height")) {
    if (hasWidth) height = width * natural.Y / natural.X;
    if (!hasWidth) width = height * natural.X / natural.Y;
  }
  // Written as a negated range so that NaN fails too; the upper bound lets DocumentSize round up
  // into an int.
  if (!(width > 0 && width <= INT_MAX && height > 0 && height <= INT_MAX)) return false;
  size = {width, height};
  return true;
}

bool TSVGRenderer::DocumentSize(const TSVGDocument& document, int& width, int& height) const {
  width = height = 0;
  TSVGPoint size;
  if (!ExactSize(document, size)) return false;
  width = kiv::Ceil(size.X);
  height = kiv::Ceil(size.Y);
  return true;
}

void TSVGRenderer::Render(TSVGDocument& document, TSVGRenderBackend& backend) {
  if (int width = 0, height = 0; DocumentSize(document, width, height))
    RenderScaled(document, backend, width, height, false, true);
}

void TSVGRenderer::RenderToSize(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height) {
  RenderScaled(document, backend, width, height, false);
}

void TSVGRenderer::RenderToFit(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height) {
  RenderScaled(document, backend, width, height, true);
}

// The viewport is the document's exact size, so that a fractional size scales to fill the frame; at its own
// size, the document is drawn unscaled into a frame rounded up.
void TSVGRenderer::RenderScaled(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height,
                                bool keepAspect, bool ownScale) {
  // Thrown before BeginFrame, so the backend has no frame left open.
  if (width < 1 || height < 1) throw ESVGRender(kiv::Format(SErrFrameHasNoExtent, width, height));
  const TSVGRect frame = TSVGRect::CreateSize(0, 0, width, height);
  TSVGPoint own;
  // ExactSize goes first because its success proves that there is a root to dereference.
  const bool hasOwnSize = ExactSize(document, own) && !RootFillsItsViewport(*document.Root());
  const TSVGRect viewport = hasOwnSize ? TSVGRect::CreateSize(0, 0, own.X, own.Y) : frame;
  // A document 99.5 wide in a frame of 100 stays unscaled with `ownScale`; otherwise paNone
  // stretches it by 100/99.5.
  const TSVGMatrix base =
      ownScale ? TSVGMatrix::Identity()
               : TSVGPreserveAspectRatio{keepAspect ? paXMidYMid : paNone}.ViewBoxTransform(viewport, frame);

  backend.BeginFrame(width, height);
  RunAll([&] { RenderInFrame(document, backend, base, viewport); }, [&] { backend.EndFrame(); });
}

void TSVGRenderer::RenderInFrame(TSVGDocument& document, TSVGRenderBackend& backend, const TSVGMatrix& base,
                                 const TSVGRect& frame) {
  FRenderedElements = 0;
  FLoadedFontFaces = 0;
  // Without a root, the frame is still begun and ended, but stays empty.
  if (document.Root()) TFrame(*this, document, backend).Render(base, frame);
}

void RenderSVGDocument(TSVGDocument& document, TSVGRenderBackend& backend) {
  TSVGRenderer().Render(document, backend);
}

}  // namespace kivsvg
