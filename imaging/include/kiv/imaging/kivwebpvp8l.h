// The lossless bitstream of WebP (RFC 9649, section 3), and the types that all WebP modules share. The
// functions keep no state, and raise EWebPError for damaged data.

#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <kiv/image/image.h>

namespace kiv {

class EWebPError : public KivImageException {
 public:
  using KivImageException::KivImageException;
};

inline constexpr int VP8LMaxSide = 16384;

// Pixels as 0xAARRGGBB, row after row.
using TWebPPixels = std::vector<uint32_t>;

// Is given the rows of an image from the top, once all its data has proved sound. Each is valid only during
// the call.
using TWebPRowSink = std::function<void(int y, std::span<const uint32_t> row)>;

constexpr TKivColor WebPPixelToColor(uint32_t pixel) {
  return ColorFromBytes(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF, pixel >> 24);
}

constexpr uint32_t WebPColorToPixel(TKivColor color) {
  return uint32_t{NarrowChannel(color.Alpha)} << 24 | NarrowChannel(color.Red) << 16 |
         NarrowChannel(color.Green) << 8 | NarrowChannel(color.Blue);
}

struct TVP8LInfo {
  int Width = 0;
  int Height = 0;
  bool AlphaHint = false;
};

// Reads the header of a "VP8L" payload. False if there is none, or if its version is unknown; in that case
// `info` is still filled.
bool VP8LReadInfo(TByteSpan data, TVP8LInfo& info);

// Is asked once for the memory of at least `count` coded pixels, which the decoder alone may touch until it
// gives the row whose coded pixels lie there; the sink may write the memory of rows that it has been given.
using TWebPStorage = std::function<std::span<uint32_t>(size_t count)>;

// Decodes a "VP8L" payload. Without `storage`, the decoder holds its coded pixels itself.
TWebPPixels VP8LDecode(TByteSpan data, TVP8LInfo& info);
void VP8LDecode(TByteSpan data, const TWebPRowSink& sink, const TWebPStorage& storage = {});

// Decodes a stream that lacks the header, as alpha planes do.
TWebPPixels VP8LDecodeImageStream(TByteSpan data, int width, int height);
void VP8LDecodeImageStream(TByteSpan data, int width, int height, const TWebPRowSink& sink);

// Makes a "VP8L" payload of `width` times `height` pixels. Each side is 1 to VP8LMaxSide.
TBytes VP8LEncode(TWebPPixels pixels, int width, int height);

}  // namespace kiv
