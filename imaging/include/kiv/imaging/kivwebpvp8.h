// Lossy WebP: a VP8 key frame (RFC 6386) and the alpha chunk that may go with it (RFC 9649). The functions
// keep no state, and raise EWebPError for damaged data.

#pragma once

#include <kiv/imaging/kivwebpvp8l.h>

namespace kiv {

// Reads the size from a "VP8 " payload. False unless it starts with the header of a key frame.
bool VP8ReadInfo(TByteSpan data, int& width, int& height);

// Decodes a "VP8 " payload into opaque pixels.
TWebPPixels VP8Decode(TByteSpan data, int& width, int& height);
void VP8Decode(TByteSpan data, const TWebPRowSink& sink);

// Decodes an "ALPH" payload into the alpha of `width` times `height` pixels, or of an image in pfColor16 or
// pfRGBA8.
void WebPApplyAlpha(TByteSpan data, int width, int height, std::span<uint32_t> pixels);
void WebPApplyAlpha(TByteSpan data, TKivCustomImage& image);

}  // namespace kiv
