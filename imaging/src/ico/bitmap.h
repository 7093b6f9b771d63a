// A bitmap entry is a BMP file without its file header. It states twice its height, because its colour rows
// are followed by the rows of a mask, in which a set bit hides a pixel.

#pragma once

#include <kiv/imaging/kivreadico.h>

namespace kiv {

// Takes the size and the depth from the first 16 bytes of an entry.
void ScanBMPEntry(TByteSpan start, TIconEntry& entry);

// Reads no more than `maxPixels`.
void ReadBMPEntry(TByteSpan data, TKivCustomImage& image, int64_t maxPixels);

}  // namespace kiv
