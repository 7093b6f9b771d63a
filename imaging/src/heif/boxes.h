#pragma once

#include <cstdint>

#include <kiv/core/bytes.h>

namespace kiv::heif {

// Whether the item's properties in the file turn or mirror its pixels ("irot" other than 0 degrees, or
// "imir"), as libheif does when it applies the transformations. False for a file that cannot be followed.
bool TurnsItem(TByteSpan file, uint32_t item);

// The pixels of the picture that the item's grid declares: libheif makes one of that size before it decodes
// the tiles, whatever the item's "ispe" says. 0 for an item that is no grid, or a file that cannot be
// followed.
int64_t GridPixels(TByteSpan file, uint32_t item);

}  // namespace kiv::heif
