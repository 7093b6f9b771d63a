// The pixels of Radiance pictures.

#pragma once

#include <array>
#include <cstdint>

#include <kiv/image/color.h>

namespace kiv {

// The mantissas of red, green and blue, and their shared exponent.
using TRGBE = std::array<uint8_t, 4>;

// A value as a channel, clamped to 0 to 1.
uint16_t ValueToWord(double value);

// The colour is opaque; whatever is brighter than 1 is clamped.
TKivColor RGBEToColor(TRGBE pixel);

// Drops alpha.
TRGBE ColorToRGBE(TKivColor color);

}  // namespace kiv
