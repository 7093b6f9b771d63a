// Intra prediction (RFC 6386, section 12).

#pragma once

#include "vp8/macroblock.h"
#include "vp8/planes.h"

namespace kiv::vp8 {

// Writes into the margins what a row of macroblocks is to find beyond the edges of the frame.
void PrepareMargins(const TPlanes& planes, int row);

// Predicts a macroblock from its unfiltered neighbours, and adds its residuals.
void Reconstruct(const TMacroblock& macroblock, const TPlanes& planes, int column, int row);

}  // namespace kiv::vp8
