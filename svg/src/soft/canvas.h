// The pixels of the software backend: the target of a frame, and the layers and clips that are open on it.

#pragma once

#include <vector>

#include <kiv/image/image.h>
#include <kivsvg/raster.h>
#include <kivsvg/soft.h>

#include "filters/chain.h"
#include "soft/brush.h"
#include "soft/plane.h"

namespace kivsvg {

struct TSVGSoftLayer {
  TPlane Plane;
  double Opacity = 1;
  TPixelBox Bounds;
  TPixelBox Limit;  // What drawing into the layer reaches, and what is composited onto it.

  // For the next chain whose result lands on this layer. A nested filter lands on another, so it cannot take
  // them.
  TFilterImages FilterImages;
  bool IsGroup = false;       // Pushed without bounds, it holds what is drawn within its limit.
  bool HasRoomAhead = false;  // Its plane was given room for all it may reach before it needed it.
};

// A row of the clip of a shape: nothing is inside it before Left or from Right on, all of it is inside from
// FullLeft to FullRight, and the coverage of the pixels between those is kept, from Offset on, first of those
// before FullLeft and then of those from FullRight on. So a shape costs the bytes of its edges.
struct TClipRow {
  size_t Offset = 0;
  int Left = 0;
  int FullLeft = 0;
  int FullRight = 0;
  int Right = 0;
};

struct TSVGClipMask {
  TPixelBox Box;
  // A rectangle along the axes keeps only three rows: those inside it, its top row and its bottom row. Any
  // other shape keeps a TClipRow for each row of the box, and the bytes that they name. Neither keeps any if
  // all of the box is fully inside.
  TMemoryAccount::TBlock Coverage;
  TMemoryAccount::TBlock Rows;
  bool IsRectangle = false;
  bool InnerRowsFull = false;  // Of a rectangle: its inner rows are fully inside.

  // The coverage of `count` pixels from a place in the box; null if all of them are fully inside. That of a
  // shape is laid out in `row`, which one for the whole canvas serves, and stays valid until it is used
  // again.
  const uint8_t* At(int x, int y, int count, std::vector<uint8_t>& row) const;
};

// Geometry is in pixels. The caller sees to it that a pop has something to pop.
class TCanvas {
 public:
  TSVGRasterizer Rasterizer;
  TSVGColorInterpolation Interpolation = ciSRGB;
  TSVGPaintSample PaintSample = psMiddle;

  size_t PixelEffortLimit() const { return FAccount.WorkLimit; }
  void SetPixelEffortLimit(size_t pixels) { FAccount.WorkLimit = pixels; }

  void Open(kiv::TKivCustomImage& target);
  void Close();
  bool IsOpen() const { return !FLayers.empty(); }
  size_t LayerCount() const { return IsOpen() ? FLayers.size() - 1 : 0; }
  size_t ClipDepth() const { return IsOpen() ? FClips.size() - 1 : 0; }

  void Fill(const TSVGPolyPath& poly, TSVGFillRule rule, const TBrush& brush, double opacity);
  void DrawImage(const ISVGImageSource& image, const TSVGRect& destination, const TSVGMatrix& matrix,
                 double opacity);

  void PushClip(const TSVGPolyPath& poly, TSVGFillRule rule);
  void PopClip() { FClips.pop_back(); }

  // A mask is limited to the box of the layer beneath it, a layer without bounds to that layer's limit.
  void PushLayer(const TSVGRect& bounds, double opacity, bool isMask = false);
  void PopLayer();
  void PopLayerAsMask(TSVGMaskMode mode);
  void PopLayerAsFilter(const TSVGFilterChain& chain);
  void PopLayerAsFilterImage(int index);

  // Drawing goes into a transparent tile of `width` by `height` pixels, as if into a frame of its own, until
  // PopTileAndFill, which fills `poly` with the tile repeated along the axes of `tileToFrame`.
  void PushTile(int width, int height);
  void PopTileAndFill(const TSVGPolyPath& poly, TSVGFillRule rule, const TSVGMatrix& tileToFrame,
                      double opacity);
  size_t TileDepth() const { return FTiles.size(); }
  size_t FramePixels() const { return Frame().Area(); }

 private:
  struct TOpenFrame {
    std::vector<TSVGSoftLayer> Layers;
    std::vector<TSVGClipMask> Clips;
  };

  const TPixelBox& Frame() const { return FClips.front().Box; }
  TPlane& Surface(const TPixelBox& box);
  void GiveBackRoomAhead();
  void Rasterize(const TSVGPolyPath& poly, TSVGFillRule rule, const TPixelBox& box, TSVGSpanEvent onSpan);
  bool TryPushRectangle(const TSVGPolyPath& poly);
  std::span<const uint8_t> Clipped(int y, int x, std::span<const uint8_t> coverage);
  bool TryLeaveSolid(TPlane& plane, int y, int x, std::span<const uint8_t> coverage, TPixel color,
                     double opacity, bool first);
  TSVGSoftLayer TakeLayer();
  void Composite(const TSVGSoftLayer& layer, const TSVGClipMask& clip);
  bool TryPopInPlace(TSVGSoftLayer& layer);
  static uint16_t LayerAlpha(const TSVGSoftLayer& layer, TPixel pixel, uint8_t level);

  TMemoryAccount FAccount;
  std::vector<TSVGSoftLayer> FLayers;  // The first is the target.
  std::vector<TSVGClipMask> FClips;    // The first is the frame.
  std::vector<TOpenFrame> FTiles;      // What the tiles being drawn stand in for.
  std::vector<uint8_t> FClipped;
  std::vector<uint8_t> FClipRow;  // The coverage of a row of a shape's clip, as its At lays it out.
  TSVGColorArray FShaded;
};

}  // namespace kivsvg
