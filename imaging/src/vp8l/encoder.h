// The lossless encoder, given its pixels a row at a time, so that the caller need not keep them as words.

#pragma once

#include <functional>
#include <span>

#include <kiv/imaging/kivwebpvp8l.h>

namespace kiv {

// Fills `row` with the pixels of row `y`, as 0xAARRGGBB. It may be asked for a row more than once.
using TVP8LRowSource = std::function<void(int y, std::span<uint32_t> row)>;

// As VP8LEncode; only an image of more than 256 colours is held as words, while it is coded.
TBytes VP8LEncodeRows(const TVP8LRowSource& rows, int width, int height);

}  // namespace kiv
