#pragma once

#include <kiv/imaging/kivwebpvp8l.h>

#include "vp8/planes.h"

namespace kiv::vp8 {

// Converts the top left `width` by `height` of the planes to opaque pixels, row by row, and hands each to the
// sink. Overwrites what lies beyond. The planes and the sink are borrowed.
class TPixelConverter {
 public:
  TPixelConverter(const TPlanes& planes, int width, int height, const TWebPRowSink& sink);

  // Converts the rows before `end`. Their samples, and those of chroma up to the line below theirs, are
  // final.
  void ConvertUpTo(int end);

 private:
  const TPlanes& FPlanes;
  int FWidth;
  int FHeight;
  const TWebPRowSink& FSink;
  TWebPPixels FPixels;
  int FNext = 0;
};

}  // namespace kiv::vp8
