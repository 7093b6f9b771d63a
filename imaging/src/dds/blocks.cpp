// A block ends in two colours of 5, 6 and 5 bits, and two bits for each pixel that pick one of them or a
// blend. Before that, BC2 has four bits of alpha for each pixel; BC3 has two alphas, and three bits that pick
// a blend.

#include "dds/blocks.h"

#include <algorithm>

namespace kiv::dds {
namespace {

// Channels run from 0 to 255 but are held as int, which leaves room for the products in Blend and
// ToColor.
struct TTexel {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  int Alpha = 0;
};
using TBlock = std::array<TTexel, 16>;

// The value `step` of `steps` along the way from one to the other.
constexpr int Blend(int from, int to, int step, int steps) {
  // Rounds down: from 10 to 20, step 1 of 3 gives (20 + 20) / 3 = 13.
  return (from * (steps - step) + to * step) / steps;
}

constexpr TTexel Blend(TTexel from, TTexel to, int step, int steps) {
  return {Blend(from.Red, to.Red, step, steps), Blend(from.Green, to.Green, step, steps),
          Blend(from.Blue, to.Blue, step, steps), 255};
}

constexpr TTexel Decode565(int color) {
  const int red = color >> 11;
  const int green = color >> 5 & 63;
  const int blue = color & 31;
  // Repeating the top bits at the bottom stretches the range to its full width: 31 becomes 248 | 7
  // = 255, and 0 stays 0.
  return {red << 3 | red >> 2, green << 2 | green >> 4, blue << 3 | blue >> 2, 255};
}

TBlock DecodeColors(const uint8_t* bytes, bool mayBeTransparent) {
  const int first = LoadLE<uint16_t>(bytes);
  const int second = LoadLE<uint16_t>(bytes + 2);
  TTexel palette[4] = {Decode565(first), Decode565(second)};
  // Two steps fill only palette[2], halfway between the ends, and palette[3] keeps its zeros,
  // which is transparent black. The raw 16-bit values are compared, not the decoded colours.
  const int steps = mayBeTransparent && first <= second ? 2 : 3;
  for (int step = 1; step < steps; ++step) palette[1 + step] = Blend(palette[0], palette[1], step, steps);

  const auto indexes = LoadLE<uint32_t>(bytes + 4);
  TBlock block;
  // The lowest two bits belong to the top left pixel, and the others follow row by row.
  for (int i = 0; i < 16; ++i) block[i] = palette[indexes >> 2 * i & 3];
  return block;
}

void DecodeExplicitAlpha(uint64_t bits, TBlock& block) {
  // 17 maps 15 to 255 exactly.
  for (int i = 0; i < 16; ++i) block[i].Alpha = static_cast<int>(bits >> 4 * i & 15) * 17;
}

void DecodeBlendedAlpha(uint64_t bits, TBlock& block) {
  // With five steps the loop fills entries 2 to 5, and the 0 and 255 at the end stay. With seven
  // it overwrites them too.
  int palette[8] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), 0, 0, 0, 0, 0, 255};
  const int steps = palette[0] > palette[1] ? 7 : 5;
  for (int step = 1; step < steps; ++step) palette[1 + step] = Blend(palette[0], palette[1], step, steps);
  // The picks start after the two alphas; the last one takes bits 61 to 63.
  for (int i = 0; i < 16; ++i) block[i].Alpha = palette[bits >> (16 + 3 * i) & 7];
}

TBlock DecodeBlock(const uint8_t* bytes, TDDSEncoding encoding) {
  // Colours are the last 8 bytes of a block. They go first because they set every alpha, which the
  // calls below then replace.
  TBlock block = DecodeColors(bytes + BlockSize(encoding) - 8, encoding == deBC1);
  if (encoding == deBC2) DecodeExplicitAlpha(LoadLE<uint64_t>(bytes), block);
  if (encoding == deBC3) DecodeBlendedAlpha(LoadLE<uint64_t>(bytes), block);
  return block;
}

TKivColor ToColor(TTexel texel, bool premultiplied) {
  // Divides the alpha out again with rounding: 64 at alpha 128 gives 16384 / 128 = 128. A colour
  // above its alpha is capped at 255, and alpha 0 is left alone since it cannot divide.
  if (premultiplied && texel.Alpha != 0) {
    for (int* channel : {&texel.Red, &texel.Green, &texel.Blue}) {
      *channel = std::min((*channel * 255 + texel.Alpha / 2) / texel.Alpha, 255);
    }
  }
  return ColorFromBytes(texel.Red, texel.Green, texel.Blue, texel.Alpha);
}

}  // namespace

// The caller must supply every block, partial ones included, as nothing is checked here: an image
// of 5 by 5 pixels takes four.
void ReadBlocks(const uint8_t* blocks, const TDDSPixelFormat& format, TKivCustomImage& image) {
  for (int top = 0; top < image.Height(); top += 4) {
    for (int left = 0; left < image.Width(); left += 4, blocks += BlockSize(format.Encoding)) {
      const TBlock block = DecodeBlock(blocks, format.Encoding);
      // Drops the rows of a block that hang over the bottom edge, as the inner loop does at the
      // right.
      for (int y = 0; y < std::min(4, image.Height() - top); ++y) {
        const std::span<TKivColor> row = image.Row(top + y);
        for (int x = 0; x < std::min(4, image.Width() - left); ++x)
          row[left + x] = ToColor(block[4 * y + x], format.Premultiplied);
      }
    }
  }
}

}  // namespace kiv::dds
