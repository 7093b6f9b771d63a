// The pictures that the HEIF writer gives libheif to encode, filled straight from an image.

#pragma once

#include <kiv/image/image.h>

#include "heif/library.h"

namespace kiv::heif {

// Interleaved RGB or RGBA, which libheif converts for the encoder; for lossless images.
TImage RGBPictureOf(const TKivCustomImage& image, bool withAlpha);

// YCbCr with chroma at half resolution in each direction, as lossy encoders take it, so that libheif passes
// it on as it is instead of converting a copy of its own. Full range, with the coefficients of BT.601 and the
// primaries and transfer of sRGB, which is what libheif assumes for RGB.
TImage YCbCrPictureOf(const TKivCustomImage& image, bool withAlpha);

}  // namespace kiv::heif
