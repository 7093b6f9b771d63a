// `image` elements: raster images, and SVG documents as nested viewports.

#include "render/frame.h"

namespace kivsvg {
namespace {

// Draws an `image` element as a nested SVG document or as a raster image. A reference that looks
// like SVG is tried as a document first, and if that is refused, control falls through to the
// image resolver. Both ways resolve the reference against the document that the element came from,
// so an image inside a copy still finds its target.
bool SVGNamesADocument(std::string_view href) {
  href = kiv::Trim(href);
  return SVGDataURIHoldsSVG(href) || kiv::EndsWithText(href, ".svg") || kiv::EndsWithText(href, ".svgz");
}

}  // namespace

// Null also for an image without pixels.
const ISVGImageSource* TFrame::ImageOf(const TSVGElement& element) {
  const std::string_view href = SVGHrefOf(element);
  if (!FRenderer.Images || !SpendOnBytes(href.size())) return nullptr;
  const ISVGImageSource* const source =
      FRenderer.Images->ResolveImage(PlacedReference(element, href), BaseOf(SourceDocument(element)));
  return source && source->GetWidth() > 0 && source->GetHeight() > 0 ? source : nullptr;
}

void TFrame::RenderImage(const TSVGElement& image, const TSVGRenderState& state) {
  if (SVGNamesADocument(SVGHrefOf(image)) && RenderImageDocument(image, state)) return;
  const TSVGLengthContext context = ContextOf(state);
  const TSVGRect rect = RectOf(image, context);
  // An empty rectangle ends here before the image resolver is asked.
  const ISVGImageSource* const source = rect.IsEmpty() ? nullptr : ImageOf(image);
  if (!source) return;

  const TSVGRect pixels = TSVGRect::CreateSize(0, 0, source->GetWidth(), source->GetHeight());
  // With the default preserveAspectRatio, 200 by 100 pixels in a 100 by 100 rectangle are scaled
  // by 0.5 and moved down by 25.
  const TSVGMatrix fit =
      TSVGPreserveAspectRatioReadHelper::ReadAttribute(image).ViewBoxTransform(pixels, rect);
  InRectangle(state.Style.Overflow == ovHidden, state.Style.Clip.Narrow(rect, context), state.Matrix, [&] {
    FBackend.DrawImage(source, pixels, fit.Compose(state.Matrix), state.Style.Opacity * state.OpacityFactor);
  });
}

// Draws a copy of the document's root with the place and size of the image. False if there is no such
// document.
bool TFrame::RenderImageDocument(const TSVGElement& image, const TSVGRenderState& state) {
  const TSVGDocument* const document = ExternalDocumentOf(image, SVGHrefOf(image));
  // This test must run before the document is pushed as active below, or it would match itself.
  if (!document || !document->Root() || document->Root()->Kind() != ekSVG || IsBeingDrawn(*document))
    return false;

  const std::unique_ptr<TSVGElement> root = document->Root()->Clone();
  LinkToOrigin(*root, *document->Root());
  SpendOnBytes(root->MemorySize());
  // A side missing on the image becomes 0, so the root's own place and size never show through.
  for (const char* name : {"x", "y", "width", "height"})
    root->SetAttribute(name, image.AttributeDef(name, "0"));
  if (const std::string* ratio = image.FindAttribute("preserveAspectRatio")) {
    root->SetAttribute("preserveAspectRatio", *ratio);
  }
  if (state.Style.Clip.IsRect) root->SetAttribute("clip", state.Style.Clip.ToString());
  Import(*root, *document);

  const TOverride deeper(FExternalDepth, FExternalDepth + 1);
  const TPushed active(FActiveDocuments, document);
  WithGroupOpacity(state, [&](const TSVGRenderState& inner) { RenderElement(*root, inner); });
  return true;
}

}  // namespace kivsvg
