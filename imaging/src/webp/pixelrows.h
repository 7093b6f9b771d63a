/*
 * Checks a pixel count against the sides of an image, and gathers rows into one vector.
 */
#pragma once

#include <kiv/core/format.h>
#include <kiv/imaging/kivwebpvp8l.h>

namespace kiv {

inline void CheckPixelCount(size_t count, int width, int height) {
  if (width < 0 || height < 0 || count != static_cast<size_t>(width) * height) {
    throw EWebPError(Format("%u pixels do not make an image of %dx%d", count, width, height));
  }
}

// A sink that appends each row to `pixels`.
inline TWebPRowSink CollectInto(TWebPPixels& pixels) {
  // Holds a reference, so `pixels` must outlive the sink; rows must come in order, as their number
  // is ignored.
  return
      [&pixels](int, std::span<const uint32_t> row) { pixels.insert(pixels.end(), row.begin(), row.end()); };
}

}  // namespace kiv
