// Types and helpers for a QOI codec. Kiv has none of its own.

#pragma once

#include <array>
#include <cstdint>

namespace kiv {

#pragma pack(push, 1)
// As it lies in the file, where numbers are big-endian.
struct TQoiHeader {
  std::array<char, 4> Magic{};
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t Channels = 0;
  uint8_t ColorSpace = 0;
};
#pragma pack(pop)
static_assert(sizeof(TQoiHeader) == 14);
using PQoiHeader = TQoiHeader*;

struct TQoiPixel {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Alpha = 0;
};
using PQoiPixel = TQoiPixel*;

// The place of a pixel among the 64 that were seen last.
constexpr int QoiPixelIndex(TQoiPixel pixel) {
  return (pixel.Red * 3 + pixel.Green * 5 + pixel.Blue * 7 + pixel.Alpha * 11) % 64;
}

}  // namespace kiv
