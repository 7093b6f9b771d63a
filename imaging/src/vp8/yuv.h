#pragma once

#include <kiv/imaging/kivwebpvp8l.h>

#include "vp8/planes.h"

namespace kiv::vp8 {

// Converts the top left `width` by `height` of the planes to opaque pixels. Overwrites what lies beyond.
void ConvertToPixels(const TPlanes& planes, int width, int height, const TWebPRowSink& sink);

}  // namespace kiv::vp8
