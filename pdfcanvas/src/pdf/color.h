#pragma once

#include <kiv/image/color.h>
#include <kiv/pdf/types.h>

namespace kiv::canvas {

// Alpha never travels in the colour, but in a graphics state.
constexpr TPDFColor ARGB(TKivColor color) {
  return 0xFF000000 | NarrowChannel(color.Red) << 16 | NarrowChannel(color.Green) << 8 |
         NarrowChannel(color.Blue);
}

}  // namespace kiv::canvas
