// Drawing a document on a backend.
//
//   const auto document = ReadSVGFile("in.svg");
//   TSVGSoftBackend backend;
//   RenderSVGDocument(*document, backend);
//   backend.Target().SaveToFile("out.png");

#pragma once

#include <string>

#include <kivsvg/backend.h>
#include <kivsvg/limits.h>
#include <kivsvg/render/resolvers.h>
#include <kivsvg/style.h>

namespace kivsvg {

class ESVGRender : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

// Turns documents into calls of a backend, one frame at a time. A renderer, with the document, backend and
// resolvers that it is given, serves one thread at a time.
//
// Nothing in a document is an error: what cannot be resolved or is beyond a limit is left out. What a backend
// or a resolver raises passes through, once every clip, layer and frame that the renderer opened is closed.
// The renderer can then be used again.
class TSVGRenderer {
 public:
  double Resolution = 96;                // Dots per inch, for absolute units.
  std::string Language = "en";           // What systemLanguage is tested against.
  int UseDepth = 8;                      // How deep `use` elements may nest.
  size_t EffortLimit = MaxRenderEffort;  // For one frame, roughly in elements.
  TSVGView View;                         // Overrules the root's viewBox and preserveAspectRatio.

  // The ways to anything outside the document. They are borrowed; without one, such things are not drawn.
  ISVGFontProvider* Fonts = nullptr;
  ISVGFontFileResolver* FontFiles = nullptr;  // For @font-face rules, whose files are added to Fonts.
  ISVGImageResolver* Images = nullptr;
  ISVGDocumentResolver* Documents = nullptr;
  ISVGStyleSheetResolver* StyleSheets = nullptr;
  ISVGLinkHistory* LinkHistory = nullptr;

  // The size in whole pixels, rounded up: that of the root, else of its viewBox, else 300 by 150; where the
  // root gives only one side and has a viewBox, the other keeps the viewBox's proportions. False, with zeros,
  // if the root is no `svg` element or the size is not positive or beyond an int.
  bool DocumentSize(const TSVGDocument& document, int& width, int& height) const;

  // One frame of the document's own size, or none if it has no size.
  void Render(TSVGDocument& document, TSVGRenderBackend& backend);

  // One frame of the given size, over which the document is stretched, or into which it is fitted and
  // centred. A root without a size of its own takes the frame as its viewport. Raises ESVGRender for a size
  // below 1.
  void RenderToSize(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height);
  void RenderToFit(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height);

  // Draws into a frame that the caller has begun. `frame` is the root's viewport, and `base` maps it to
  // pixels.
  void RenderInFrame(TSVGDocument& document, TSVGRenderBackend& backend, const TSVGMatrix& base,
                     const TSVGRect& frame);

  // Of the last frame: the elements that were displayed, and the @font-face rules whose file Fonts took.
  int RenderedElements() const { return FRenderedElements; }
  int LoadedFontFaces() const { return FLoadedFontFaces; }

  TSVGStyleResolver& StyleResolver() { return FStyleResolver; }

 private:
  friend class TFrame;

  // The size before it is rounded up to whole pixels.
  bool ExactSize(const TSVGDocument& document, TSVGPoint& size) const;
  void RenderScaled(TSVGDocument& document, TSVGRenderBackend& backend, int width, int height,
                    bool keepAspect, bool ownScale = false);

  TSVGStyleResolver FStyleResolver;
  int FRenderedElements = 0;
  int FLoadedFontFaces = 0;
};

// Render, by a renderer as it is made: with nothing from outside the document, and so only with SVG fonts.
void RenderSVGDocument(TSVGDocument& document, TSVGRenderBackend& backend);

}  // namespace kivsvg
