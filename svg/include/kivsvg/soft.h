// Drawing into pixels, and raster images for documents to refer to. Including this header registers the
// backend as "software" and makes it the default.

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/stringmap.h>
#include <kiv/image/image.h>
#include <kivsvg/backend.h>

namespace kivsvg {

// The software backend was misused, or a frame needs more memory than <kivsvg/limits.h> allows.
class ESVGSoft : public ESVGBackend {
 public:
  using ESVGBackend::ESVGBackend;
};

// The image that the backend draws into unless it is given another.
class TSVGSoftSurface : public kiv::TKivCustomImage {
 public:
  using TKivCustomImage::TKivCustomImage;

  void ClearToTransparent() { Fill(kiv::colTransparent); }
};

// Where in a pixel a gradient is sampled.
enum TSVGPaintSample : uint8_t { psMiddle, psCorner };

// Draws anti-aliased into an image with 16 bits to a channel, and runs all the filter primitives of SVG 1.1.
// Degenerate geometry, matrices and paints draw nothing; so does a pattern, which the renderer tiles itself.
// Drawing outside a frame, a pop without its push and ending a frame with something open raise ESVGSoft.
class TSVGSoftBackend : public TSVGRenderBackend {
 public:
  static const TSVGRenderBackendClass Class;

  TSVGSoftBackend();
  ~TSVGSoftBackend() override;

  // The picture of the last frame, whole once EndFrame has returned: during a frame, much of what groups lay
  // over the page is written at its end. BeginFrame resizes and clears it. It is the backend's own unless one
  // was set.
  kiv::TKivCustomImage& Target() { return FTarget ? *FTarget : FOwnTarget; }

  // Borrows an image for the frames that begin from now on; null returns to the backend's own. The image must
  // keep its size during a frame.
  void SetTarget(kiv::TKivCustomImage* image);

  // Sub-scanlines to a row of pixels: 1 to 256, and 16 at first.
  int SubSamples() const;
  void SetSubSamples(int count);

  TSVGPaintSample PaintSample() const;
  void SetPaintSample(TSVGPaintSample sample);

  // The work that one frame may do, in pixels laid: the layers, masks, clips and filter results by their
  // area, fills by the pixels that they cover, and the work of edges and filter kernels by its time (the
  // README lists it). MaxPixelEffort at first. A frame that needs more raises ESVGSoft before it does it.
  size_t PixelEffortLimit() const;
  void SetPixelEffortLimit(size_t pixels);

  const TSVGRenderBackendClass& BackendClass() const override { return Class; }
  void BeginFrame(int width, int height) override;
  void EndFrame() override;
  void FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, TSVGFillRule rule,
                double opacity) override;
  void StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint, const TSVGPen& pen,
                  double opacity) override;
  void PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) override;
  void PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) override;
  void PopClip() override;
  void SetColorInterpolation(TSVGColorInterpolation value) override;
  void PushLayer(const TSVGRect& bounds, double opacity, bool isolate) override;
  void PushMaskLayer() override;
  void PopLayer() override;
  bool PushTile(int width, int height) override;
  void PopTileAndFill(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule, const TSVGPen* pen,
                      const TSVGMatrix& tileToFrame, double opacity) override;
  void PopLayerAsMask(TSVGMaskMode mode) override;
  void PopLayerAsFilter(const TSVGFilterChain& chain) override;
  void PopLayerAsFilterImage(int index) override;
  void DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs, const TSVGMatrix& matrix,
                    const TSVGPaint& paint, double opacity) override;
  void DrawImage(const ISVGImageSource* image, const TSVGRect& destination, const TSVGMatrix& matrix,
                 double opacity) override;

 private:
  struct TState;

  TSVGSoftSurface FOwnTarget;
  kiv::TKivCustomImage* FTarget = nullptr;
  std::unique_ptr<TState> FState;
};

// An image in memory, for DrawImage and feImage. A place outside it raises kiv::KivImageException.
class TSVGImageSource final : public ISVGImageSource {
 public:
  // The first borrows the image. The second owns it, and raises ESVGSoft for null.
  explicit TSVGImageSource(const kiv::TKivCustomImage& image) : FImage(&image) {}
  explicit TSVGImageSource(std::unique_ptr<const kiv::TKivCustomImage> image);
  explicit TSVGImageSource(const kiv::TKivCustomImage&&) = delete;

  const kiv::TKivCustomImage& Image() const { return *FImage; }

  int GetWidth() const override { return FImage->Width(); }
  int GetHeight() const override { return FImage->Height(); }
  TSVGColor GetPixel(int x, int y) const override;
  bool GetRow(int y, int x, int count, TSVGColor* dest) const override;

 private:
  std::unique_ptr<const kiv::TKivCustomImage> FOwned;
  const kiv::TKivCustomImage* FImage;
};

// Reads "data:" URIs and ANY regular local file that a document names. It knows PNG, whose gamma it
// corrects, and the formats whose readers the program has registered. Each image is decoded once and lives as
// long as the resolver. For one thread at a time.
class TSVGFileImageResolver : public ISVGImageResolver {
 public:
  // Relative names start from the base URI's directory or, without one, from `baseDirectory`.
  explicit TSVGFileImageResolver(std::string baseDirectory = {}) : FBaseDirectory(std::move(baseDirectory)) {}

  // As for the other file resolvers (<kivsvg/render/resolvers.h>), a document reads only the files in its own
  // folder and below it, and those below this one ("/" for all).
  std::string ReadableFolder;

  // Null for what is missing, damaged, too large or outside the readable folders.
  ISVGImageSource* ResolveImage(std::string_view reference, std::string_view baseURI) override;

 private:
  std::string FBaseDirectory;
  kiv::TStringMap<std::unique_ptr<TSVGImageSource>> FImages;
  size_t FBytesHeld = 0;
};

bool RegisterSVGSoftBackend();
inline const bool SVGSoftBackendRegistered = RegisterSVGSoftBackend();

}  // namespace kivsvg
