#pragma once

#include <cstdint>
#include <span>

#include "vp8l/bitwriter.h"

namespace kiv::vp8l {

// Writes an entropy-coded image with one group of prefix codes and no colour cache.
void WriteImage(TBitWriter& bits, std::span<const uint32_t> pixels, int width, bool isMain);

}  // namespace kiv::vp8l
