// The software backend checks the order of its calls and turns paths into polygons; the canvas does the rest.

#include <kivsvg/soft.h>

#include <kiv/core/format.h>
#include <kivsvg/limits.h>
#include <kivsvg/strings.h>

#include "backend/outliner.h"
#include "soft/canvas.h"

namespace kivsvg {

// What one backend keeps between calls. The outliner holds its last result itself, so a polygon
// must be used before the next path is outlined; GlyphPath is kept so that its memory can serve
// again.
struct TSVGSoftBackend::TState {
  TCanvas Canvas;
  TOutliner Outliner;
  TSVGPath GlyphPath;

  // Checks and hands out the canvas in one step, so that a drawing call outside a frame raises an
  // error that names the operation.
  TCanvas& InFrame(std::string_view operation) {
    if (!Canvas.IsOpen()) throw ESVGSoft(kiv::Format(SErrOutsideFrame, operation));
    return Canvas;
  }

  TCanvas& InLayer(const char* message) {
    if (Canvas.LayerCount() == 0) throw ESVGSoft(message);
    return Canvas;
  }

  // Paints what the outliner has just made.
  void Paint(const TSVGPolyPath& poly, const TSVGMatrix& matrix, const TSVGPaint& paint, TSVGFillRule rule,
             double opacity) {
    // The brush gets the bounds of the path outlined last. Paint must therefore follow its
    // Interior or Stroke call directly, or the paint would be fitted to another shape.
    Canvas.Fill(poly, rule, TBrush(paint, matrix, Outliner.PathBounds(), Canvas.PaintSample), opacity);
  }
};

constinit const TSVGRenderBackendClass TSVGSoftBackend::Class{
    "TSVGSoftBackend",
    "software",
    {bcClipPath, bcMask, bcGroupOpacity, bcDashes, bcFilter},
    CreateSVGBackend<TSVGSoftBackend>};

bool RegisterSVGSoftBackend() {
  // A local static is initialised once, even with several threads. Later calls change nothing, so
  // they do not undo a default that was chosen in the meantime.
  static const bool registered = [] {
    SVGBackends().RegisterBackend(TSVGSoftBackend::Class);
    SVGBackends().SetDefaultBackend(TSVGSoftBackend::Class.BackendName);
    return true;
  }();
  return registered;
}

TSVGSoftBackend::TSVGSoftBackend() : FState(std::make_unique<TState>()) {}
// Defaulted here and not in the class, because the unique_ptr can destroy TState only where its
// definition is known.
TSVGSoftBackend::~TSVGSoftBackend() = default;

void TSVGSoftBackend::SetTarget(kiv::TKivCustomImage* image) {
  // The backend's own image gives up its pixels when another takes over, but not during a frame,
  // when the canvas may still be drawing into them.
  if (image && image != &FOwnTarget && !FState->Canvas.IsOpen()) FOwnTarget.SetSize(0, 0);
  FTarget = image;
}

int TSVGSoftBackend::SubSamples() const { return FState->Canvas.Rasterizer.SubSamples(); }
void TSVGSoftBackend::SetSubSamples(int count) { FState->Canvas.Rasterizer.SetSubSamples(count); }

TSVGPaintSample TSVGSoftBackend::PaintSample() const { return FState->Canvas.PaintSample; }
void TSVGSoftBackend::SetPaintSample(TSVGPaintSample sample) { FState->Canvas.PaintSample = sample; }

size_t TSVGSoftBackend::PixelEffortLimit() const { return FState->Canvas.PixelEffortLimit(); }
void TSVGSoftBackend::SetPixelEffortLimit(size_t pixels) { FState->Canvas.SetPixelEffortLimit(pixels); }

void TSVGSoftBackend::BeginFrame(int width, int height) {
  if (FState->Canvas.IsOpen()) throw ESVGSoft(SErrBeginFrameInFrame);
  if (width < 1 || height < 1) throw ESVGSoft(kiv::Format(SErrFrameHasNoExtent, width, height));
  // The product is taken in 64 bits, since 50000 by 50000 is 2.5 billion and would overflow an
  // int. The limit on the sides also stops a long thin frame that has few pixels.
  if (int64_t{width} * height > MaxSurfacePixels || std::max(width, height) > MaxFrameSide) {
    throw ESVGSoft(kiv::Format(SErrFrameTooLarge, width, height));
  }
  kiv::TKivCustomImage& target = Target();
  // Setting the size that an image already has is not relied on to clear it, so an old picture is
  // wiped first.
  if (target.Size() == kiv::TKivImageSize{width, height}) target.Fill(kiv::colTransparent);
  target.SetSize(width, height);
  // Opened last, so that a failure above leaves no frame open.
  FState->Canvas.Open(target);
}

void TSVGSoftBackend::EndFrame() {
  TCanvas& canvas = FState->InFrame("EndFrame");
  // These errors are raised before the canvas is closed, so the frame stays open and the missing
  // pops can still be made.
  if (canvas.LayerCount() > 0) throw ESVGSoft(kiv::Format(SErrEndFrameLayersOpen, canvas.LayerCount()));
  if (canvas.ClipDepth() > 0) throw ESVGSoft(kiv::Format(SErrEndFrameClipsOpen, canvas.ClipDepth()));
  canvas.Close();
}

void TSVGSoftBackend::FillPath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                               TSVGFillRule rule, double opacity) {
  FState->InFrame("FillPath");
  // The matrix is used twice: the outliner applies it to the path, and the brush needs it to place
  // the paint in the same space.
  FState->Paint(FState->Outliner.Interior(path, matrix), matrix, paint, rule, opacity);
}

void TSVGSoftBackend::StrokePath(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPaint& paint,
                                 const TSVGPen& pen, double opacity) {
  FState->InFrame("StrokePath");
  // A stroke's outline can overlap itself at joins and crossings. The nonzero rule keeps those
  // parts filled, where even-odd could leave holes.
  FState->Paint(FState->Outliner.Stroke(path, matrix, pen), matrix, paint, frNonZero, opacity);
}

void TSVGSoftBackend::DrawGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs,
                                   const TSVGMatrix& matrix, const TSVGPaint& paint, double opacity) {
  FState->InFrame("DrawGlyphRun");
  // Glyphs are appended, so the run before must be cleared away. If the run adds no outline,
  // nothing is painted.
  FState->GlyphPath.Clear();
  if (!SVGAppendGlyphRun(font, glyphs, FState->GlyphPath)) return;
  FState->Paint(FState->Outliner.Interior(FState->GlyphPath, matrix), matrix, paint, frNonZero, opacity);
}

void TSVGSoftBackend::DrawImage(const ISVGImageSource* image, const TSVGRect& destination,
                                const TSVGMatrix& matrix, double opacity) {
  // The frame is checked before the image, so a call outside a frame raises an error even when the
  // image is null. Inside a frame a null image draws nothing.
  TCanvas& canvas = FState->InFrame("DrawImage");
  if (image) canvas.DrawImage(*image, destination, matrix, opacity);
}

void TSVGSoftBackend::PushClip(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule) {
  FState->InFrame("PushClip").PushClip(FState->Outliner.Interior(path, matrix), rule);
}

void TSVGSoftBackend::PushStrokeClip(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) {
  FState->InFrame("PushStrokeClip").PushClip(FState->Outliner.Stroke(path, matrix, pen), frNonZero);
}

void TSVGSoftBackend::PopClip() {
  if (FState->Canvas.ClipDepth() == 0) throw ESVGSoft(SErrPopClipUnmatched);
  FState->Canvas.PopClip();
}

void TSVGSoftBackend::SetColorInterpolation(TSVGColorInterpolation value) {
  // Sets a value for later operations and draws nothing, so no open frame is asked for.
  FState->Canvas.Interpolation = value;
}

// Every layer starts transparent, and so is isolated.
void TSVGSoftBackend::PushLayer(const TSVGRect& bounds, double opacity, bool /*isolate*/) {
  FState->InFrame("PushLayer").PushLayer(bounds, opacity);
}

// Nothing is drawn into a mask beyond the box of what it masks.
void TSVGSoftBackend::PushMaskLayer() { FState->InFrame("PushMaskLayer").PushLayer({}, 1, true); }

void TSVGSoftBackend::PopLayer() { FState->InLayer(SErrPopLayerUnmatched).PopLayer(); }

bool TSVGSoftBackend::PushTile(int width, int height) {
  // On false no tile has been opened, so the caller must not go on to PopTileAndFill. In a frame
  // of 100 by 100, a tile of 200 by 50 has 10000 pixels and is accepted, while 200 by 51 is
  // refused. The sides are tested for being positive before the casts, as a negative one would
  // turn into a huge size.
  TCanvas& canvas = FState->InFrame("PushTile");
  // No larger than the frame, as a layer is.
  if (width < 1 || height < 1 ||
      static_cast<size_t>(width) * static_cast<size_t>(height) > canvas.FramePixels())
    return false;
  canvas.PushTile(width, height);
  return true;
}

void TSVGSoftBackend::PopTileAndFill(const TSVGPath& path, const TSVGMatrix& matrix, TSVGFillRule rule,
                                     const TSVGPen* pen, const TSVGMatrix& tileToFrame, double opacity) {
  TCanvas& canvas = FState->InFrame("PopTileAndFill");
  // Layers and clips opened while drawing the tile must be popped before the tile itself, so the
  // pops have to mirror the pushes.
  if (canvas.TileDepth() == 0 || canvas.LayerCount() != 0 || canvas.ClipDepth() != 0) {
    throw ESVGSoft(SErrPopTileUnmatched);
  }
  // The tile fills the stroke when there is a pen and the interior otherwise. With a pen the
  // caller's rule is ignored in favour of nonzero, as in StrokePath.
  const TSVGPolyPath& poly =
      pen ? FState->Outliner.Stroke(path, matrix, *pen) : FState->Outliner.Interior(path, matrix);
  canvas.PopTileAndFill(poly, pen ? frNonZero : rule, tileToFrame, opacity);
}

void TSVGSoftBackend::PopLayerAsMask(TSVGMaskMode mode) {
  // Like PopLayer, this and the two filter variants below end the current layer; they differ in
  // what becomes of its pixels. Each passes its own message, so the error tells which pop had no
  // layer.
  FState->InLayer(SErrPopLayerAsMaskUnmatched).PopLayerAsMask(mode);
}

void TSVGSoftBackend::PopLayerAsFilter(const TSVGFilterChain& chain) {
  FState->InLayer(SErrPopLayerAsFilterUnmatched).PopLayerAsFilter(chain);
}

void TSVGSoftBackend::PopLayerAsFilterImage(int index) {
  FState->InLayer(SErrPopLayerAsFilterImageUnmatched).PopLayerAsFilterImage(index);
}

}  // namespace kivsvg
