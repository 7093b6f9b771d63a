#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kiv::vp8 {

// The samples of one component, for whole macroblocks, with a row above them and a margin on either side. The
// memory is not touched before it is written.
class TPlane {
 public:
  static constexpr int Margin = 8;

  TPlane(int width, int height)
      : FWidth(width), FSamples(std::make_unique_for_overwrite<uint8_t[]>(Stride() * (height + 1))) {}

  int Width() const { return FWidth; }
  ptrdiff_t Stride() const { return FWidth + 2 * Margin; }
  uint8_t* At(int x, int y) const { return FSamples.get() + (y + 1) * Stride() + Margin + x; }

 private:
  int FWidth;
  std::unique_ptr<uint8_t[]> FSamples;
};

struct TPlanes {
  TPlanes(int columns, int rows)
      : Y(16 * columns, 16 * rows), U(8 * columns, 8 * rows), V(8 * columns, 8 * rows) {}

  TPlane Y;
  TPlane U;
  TPlane V;
};

}  // namespace kiv::vp8
