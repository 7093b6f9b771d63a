#pragma once

#include <span>

#include "vp8/header.h"
#include "vp8/planes.h"

namespace kiv::vp8 {

// Smooths the edges of the macroblocks of a row, with a strength for each (RFC 6386, section 15). That
// changes the row and the three lines above it, and reads no line below it; the rows above must have been
// filtered.
void FilterRow(const TPlanes& planes, TFilterType type, std::span<const TFilterStrength> strengths, int row);

}  // namespace kiv::vp8
