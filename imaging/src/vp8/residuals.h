// The inverse transforms (RFC 6386, section 14).

#pragma once

#include <cstddef>

#include "vp8/macroblock.h"

namespace kiv::vp8 {

// Gives each of 16 blocks its first coefficient.
void InverseWalshHadamard(const TCoefficients& y2, TCoefficients* blocks);

// Adds the residual of a block, if it has one, to the 4 by 4 samples at `samples`.
void AddResidual(const TMacroblock& macroblock, int block, uint8_t* samples, ptrdiff_t stride);

}  // namespace kiv::vp8
