// Y, Cb and Cr are sums of R, G and B with the weights of BT.601 in 16-bit fixed point, rounded to nearest;
// the chroma of a 2x2 block is that of its mean colour, over the pixels that the image has.

#include "heif/picture.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kiv::heif {
namespace {

struct TWeights {
  int32_t Red;
  int32_t Green;
  int32_t Blue;
};
// These add up to 65536, so white gives exactly 255 and Luma needs no clamping.
constexpr TWeights LumaWeights{19595, 38470, 7471};
// These add up to 0, as do the red ones, so a grey of any brightness gives the neutral value 128.
constexpr TWeights BlueWeights{-11059, -21709, 32768};
constexpr TWeights RedWeights{32768, -27439, -5329};
// 1.0 in fixed point. Its 64-bit type carries the sums past 32 bits.
constexpr int64_t One = 1 << 16;

TImage NewPicture(TKivImageSize size, heif_colorspace space, heif_chroma chroma) {
  return Obtain<TImage>(
      [&](auto result) { return Api().image_create(size.Width, size.Height, space, chroma, result); });
}

uint8_t* AddPlane(heif_image& picture, heif_channel channel, int width, int height, int& stride) {
  CheckHEIF(Api().image_add_plane(&picture, channel, width, height, 8));
  // The library chooses the stride, which may be longer than the pixels of a row.
  return Api().image_get_plane(&picture, channel, &stride);
}

uint8_t Luma(const std::array<int64_t, 3>& rgb) {
  const int64_t sum = LumaWeights.Red * rgb[0] + LumaWeights.Green * rgb[1] + LumaWeights.Blue * rgb[2];
  // Adding half before the shift rounds to nearest: pure red gives (19595 * 255 + 32768) >> 16 =
  // 76.
  return static_cast<uint8_t>((sum + One / 2) >> 16);
}

// The weighted sum of the mean of `count` colours, whose channels add up to `sums`, plus `offset`, as a byte.
uint8_t Mean(const TWeights& weights, const std::array<int64_t, 3>& sums, int64_t count, int64_t offset) {
  // The offset is scaled by `count` instead of dividing the sums first, so the result is rounded
  // only once.
  const int64_t value =
      offset * count * One + weights.Red * sums[0] + weights.Green * sums[1] + weights.Blue * sums[2];
  // The upper bound is reached: pure blue with an offset of 128 comes to 255.5, which rounds to
  // 256 and is clamped to 255.
  return static_cast<uint8_t>(std::clamp<int64_t>((value + count * One / 2) / (count * One), 0, 255));
}

// Writes into a plane that belongs to the picture, so it must not be used after the picture is
// released.
class TPlaneWriter {
 public:
  TPlaneWriter(heif_image& picture, heif_channel channel, int width, int height)
      : FData(AddPlane(picture, channel, width, height, FStride)) {}

  // Widened before the multiplication, since the offset into a large plane can exceed an int.
  uint8_t* Row(int y) const { return FData + ptrdiff_t{y} * FStride; }

 private:
  // Must stay declared before FData: AddPlane sets it while FData is initialised, and a later
  // initialiser would reset it to 0.
  int FStride = 0;
  uint8_t* FData;
};

}  // namespace

TImage RGBPictureOf(const TKivCustomImage& image, bool withAlpha) {
  TImage picture = NewPicture(image.Size(), heif_colorspace_RGB,
                              withAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  const TPlaneWriter plane(*picture, heif_channel_interleaved, image.Width(), image.Height());
  std::vector<TKivColor> buffer;
  for (int y = 0; y < image.Height(); ++y) {
    // Found anew for each row, because padding may follow the pixels of the last one.
    uint8_t* out = plane.Row(y);
    for (const TKivColor color : image.ColorRow(y, buffer)) {
      for (const uint16_t channel : {color.Red, color.Green, color.Blue}) *out++ = NarrowChannel(channel);
      if (withAlpha) *out++ = NarrowChannel(color.Alpha);
    }
  }
  return picture;
}

TImage YCbCrPictureOf(const TKivCustomImage& image, bool withAlpha) {
  const auto [width, height] = image.Size();
  TImage picture = NewPicture(image.Size(), heif_colorspace_YCbCr, heif_chroma_420);
  // Half the width, rounded up: 5 pixels need 3 chroma samples. Unlike (width + 1) / 2, this
  // cannot overflow.
  const int chromaWidth = width / 2 + width % 2;
  const TPlaneWriter luma(*picture, heif_channel_Y, width, height);
  const TPlaneWriter blue(*picture, heif_channel_Cb, chromaWidth, height / 2 + height % 2);
  const TPlaneWriter red(*picture, heif_channel_Cr, chromaWidth, height / 2 + height % 2);
  std::optional<TPlaneWriter> alpha;
  if (withAlpha) alpha.emplace(*picture, heif_channel_Alpha, width, height);

  // One entry for each chroma column, gathered over two rows of pixels.
  std::vector<std::array<int64_t, 3>> sums(chromaWidth);
  std::vector<int64_t> counts(chromaWidth);
  std::vector<TKivColor> buffer;
  for (int y = 0; y < height; ++y) {
    const std::span<const TKivColor> pixels = image.ColorRow(y, buffer);
    uint8_t* lumaRow = luma.Row(y);
    for (int x = 0; x < width; ++x) {
      const TKivColor color = pixels[x];
      const std::array<int64_t, 3> rgb{NarrowChannel(color.Red), NarrowChannel(color.Green),
                                       NarrowChannel(color.Blue)};
      lumaRow[x] = Luma(rgb);
      if (alpha) alpha->Row(y)[x] = NarrowChannel(color.Alpha);
      for (int channel = 0; channel < 3; ++channel) sums[x / 2][channel] += rgb[channel];
      // Reaches 4 for a full block, 2 at an odd edge and 1 in the corner where both sides are odd.
      ++counts[x / 2];
    }
    // Chroma is written after the second row of a pair, or after a last row that has no partner.
    // With a height of 5, rows 1, 3 and 4 write chroma rows 0, 1 and 2.
    if (y % 2 == 0 && y + 1 < height) continue;
    for (int x = 0; x < chromaWidth; ++x) {
      // The count is at least 1, since chroma column x always covers pixel 2x.
      blue.Row(y / 2)[x] = Mean(BlueWeights, sums[x], counts[x], 128);
      red.Row(y / 2)[x] = Mean(RedWeights, sums[x], counts[x], 128);
      // Cleared so that the next pair of rows starts from nothing.
      sums[x] = {};
      counts[x] = 0;
    }
  }

  heif_color_profile_nclx nclx{};
  nclx.version = 1;
  nclx.color_primaries = heif_color_primaries_ITU_R_BT_709_5;
  nclx.transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
  // Has to match the weights above, or a decoder would turn the samples back into other colours.
  nclx.matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
  nclx.full_range_flag = 1;
  CheckHEIF(Api().image_set_nclx_color_profile(picture.get(), &nclx));
  return picture;
}

}  // namespace kiv::heif
