// Chroma has half the resolution. Each pixel weights its four nearest chroma samples 9 : 3 : 3 : 1, and is
// then converted by ITU-R BT.601 in fixed point with 6 fractional bits.

#include "vp8/yuv.h"

#include <bit>

#include "lanes.h"

namespace kiv::vp8 {
namespace {

// The chroma of 16 pixels, from 8 samples in the nearer and in the farther row.
std::array<TLanes, 2> Upsample(const uint8_t* near, const uint8_t* far) {
  const auto blendRows = [=](int offset) { return 3 * LoadLanes(near + offset) + LoadLanes(far + offset); };
  const TLanes centre = 3 * blendRows(0) + 8;
  const TLanes even = (centre + blendRows(-1)) >> 4;
  const TLanes odd = (centre + blendRows(1)) >> 4;
  return {ZipLow(even, odd), ZipHigh(even, odd)};
}

void YuvToPixels(TLanes y, TLanes u, TLanes v, uint32_t* pixels) {
  // To keep each sum within a lane, offsets come off first; blue is lent 64 levels, and its factor split.
  const TLanes luma = MultHi(y, 19077);
  const TLanes lumaForRed = luma - 14234;
  const TLanes lumaForBlue = luma - (17685 + (64 << 6));
  const TLanes red = Clamp((lumaForRed + MultHi(v, 26149)) >> 6, 0, 255);
  const TLanes green = Clamp((luma + 8708 - MultHi(u, 6419) - MultHi(v, 13320)) >> 6, 0, 255);
  const TLanes blue = Clamp(((lumaForBlue + 128 * u + MultHi(u, 33050 - 32768)) >> 6) + 64, 0, 255);

  TLanes first = green << 8 | blue;
  TLanes second = red | Splat(0xFF00);
  if constexpr (std::endian::native == std::endian::big) std::swap(first, second);
  const TLanes words[] = {ZipLow(first, second), ZipHigh(first, second)};
  std::memcpy(pixels, words, sizeof(words));
}

// Repeats the outermost samples of a row, so that the edges need no rule of their own.
const uint8_t* ExtendedRow(const TPlane& plane, int width, int y) {
  uint8_t* row = plane.At(0, y);
  row[-1] = row[0];
  row[width] = row[width - 1];
  return row;
}

}  // namespace

TPixelConverter::TPixelConverter(const TPlanes& planes, int width, int height, const TWebPRowSink& sink)
    : FPlanes(planes), FWidth(width), FHeight(height), FSink(sink), FPixels(planes.Y.Width()) {}

void TPixelConverter::ConvertUpTo(int end) {
  const int chromaWidth = (FWidth + 1) / 2;
  const int chromaHeight = (FHeight + 1) / 2;
  for (; FNext < std::min(end, FHeight); ++FNext) {
    const int y = FNext;
    const int near = y / 2;
    const int far = std::clamp(y % 2 == 0 ? near - 1 : near + 1, 0, chromaHeight - 1);
    const uint8_t* luma = FPlanes.Y.At(0, y);
    const uint8_t* nearU = ExtendedRow(FPlanes.U, chromaWidth, near);
    const uint8_t* farU = ExtendedRow(FPlanes.U, chromaWidth, far);
    const uint8_t* nearV = ExtendedRow(FPlanes.V, chromaWidth, near);
    const uint8_t* farV = ExtendedRow(FPlanes.V, chromaWidth, far);
    uint32_t* const out = FPixels.data();
    for (int x = 0; x < FWidth; x += 2 * LaneCount) {
      const auto u = Upsample(nearU + x / 2, farU + x / 2);
      const auto v = Upsample(nearV + x / 2, farV + x / 2);
      YuvToPixels(LoadLanes(luma + x), u[0], v[0], out + x);
      YuvToPixels(LoadLanes(luma + x + LaneCount), u[1], v[1], out + x + LaneCount);
    }
    FSink(y, std::span(FPixels).first(FWidth));
  }
}

}  // namespace kiv::vp8
