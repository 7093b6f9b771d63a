#pragma once

#include <kiv/imaging/kivreaddds.h>

namespace kiv::dds {

// The bytes of a block of 4 by 4 pixels.
constexpr int BlockSize(TDDSEncoding encoding) { return encoding == deBC1 ? 8 : 16; }

// Fills the image from as many blocks as cover it.
void ReadBlocks(const uint8_t* blocks, const TDDSPixelFormat& format, TKivCustomImage& image);

}  // namespace kiv::dds
