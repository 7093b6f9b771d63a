#pragma once

#include <span>

#include "vp8/header.h"
#include "vp8/planes.h"

namespace kiv::vp8 {

// Smooths the edges of all macroblocks, whose strengths come in raster order (RFC 6386, section 15).
void FilterFrame(const TPlanes& planes, TFilterType type, std::span<const TFilterStrength> strengths);

}  // namespace kiv::vp8
