// Drawing into PDF pages. Link with kiv::svg_pdf. Including this header registers the backend as "pdf".

#pragma once

#include <memory>
#include <string_view>

#include <kiv/pdf/document.h>
#include <kivsvg/backend.h>

namespace kivsvg {

// The PDF backend was misused.
class ESVGPDF : public ESVGBackend {
 public:
  using ESVGBackend::ESVGBackend;
};

// Each frame becomes a page, on which everything but images stays vector graphics; text becomes outlines. It
// has no filters and ignores colour interpolation. Drawing outside a frame, a pop without its push and a mask
// without a layer under it raise ESVGPDF.
class TSVGPDFBackend : public TSVGRenderBackend {
 public:
  static const TSVGRenderBackendClass Class;

  TSVGPDFBackend();
  ~TSVGPDFBackend() override;

  // Where the pages go. It is the backend's own unless one was set.
  kiv::TPDFDocument& GetDocument();

  // Drops the backend's own document and borrows another, which must not have poPageOriginAtTop; null starts
  // a new one of its own. Raises ESVGPDF inside a frame.
  void SetTarget(kiv::TPDFDocument* document);

  // Points to a pixel, for the pages that begin from now on; 1 at first. One that is not positive is ignored.
  double Scale() const { return FScale; }
  void SetScale(double scale);

  // These end a frame that is open. Drawing and saving may go on afterwards.
  void SaveToFile(std::string_view fileName);
  void SaveToStream(kiv::TStream& stream);

  const TSVGRenderBackendClass& BackendClass() const override { return Class; }

  // These two close whatever is still open. A size below 1 counts as 1.
  void BeginFrame(int width, int height) override;
  void EndFrame() override;

  void FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, TSVGFillRule rule,
                double opacity) override;
  void StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, const TSVGPen& pen,
                  double opacity) override;
  void PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) override;
  void PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) override;
  void PopClip() override;
  void SetColorInterpolation(TSVGColorInterpolation) override {}
  void PushLayer(const TSVGRect& bounds, double opacity, bool isolate) override;
  void PopLayer() override;
  void PopLayerAsMask(TSVGMaskMode mode) override;
  void DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs, const TSVGMatrix& matrix,
                    const TSVGPaint& paint, double opacity) override;

  // An image is stored once for each frame, and recognised by its address: it must live until the frame ends.
  void DrawImage(const ISVGImageSource* image, const TSVGRect& destination, const TSVGMatrix& matrix,
                 double opacity) override;

 private:
  struct TFrame;

  TFrame& NeedFrame(std::string_view action);

  std::unique_ptr<kiv::TPDFDocument> FOwnDocument;
  kiv::TPDFDocument* FDocument = nullptr;
  kiv::TPDFSection* FSection = nullptr;
  double FScale = 1;
  std::unique_ptr<TFrame> FFrame;
};

bool RegisterSVGPDFBackend();
inline const bool SVGPDFBackendRegistered = RegisterSVGPDFBackend();

}  // namespace kivsvg
