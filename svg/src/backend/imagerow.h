#pragma once

#include <kivsvg/types/image.h>

namespace kivsvg {

// Fills `row`, which is as wide as the image, even from a source that delivers only single pixels.
inline void SVGReadImageRow(const ISVGImageSource& image, int y, TSVGColorArray& row) {
  const int width = static_cast<int>(row.size());
  if (image.GetRow(y, 0, width, row.data())) return;
  for (int x = 0; x < width; ++x) row[x] = image.GetPixel(x, y);
}

}  // namespace kivsvg
