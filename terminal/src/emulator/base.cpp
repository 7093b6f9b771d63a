/*
 * Builds the 256-colour palette at compile time and finds the entry closest to an RGB colour. The
 * search needs 18 comparisons, not 256: the 16 base colours, then the best of the cube and the
 * best grey.
 */
#include <kivterm/base.h>

#include <algorithm>

namespace kivterm {
namespace {

constexpr uint32_t CubeLevels[] = {0, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int FirstCubeColor = 16;
constexpr int FirstGrey = 232;
constexpr int Greys = 24;

constexpr std::array<uint32_t, 256> MakePalette() {
  std::array<uint32_t, 256> palette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < FirstGrey - FirstCubeColor; ++i) {
    // Red varies slowest: entry 196 has i = 180, so levels 5, 0 and 0, which gives 0xFF0000.
    palette[FirstCubeColor + i] = CubeLevels[i / 36] << 16 | CubeLevels[i / 6 % 6] << 8 | CubeLevels[i % 6];
  }
  for (int i = 0; i < Greys; ++i) palette[FirstGrey + i] = (8 + 10 * i) * 0x010101;
  return palette;
}

// The lower level on a tie. From the second on, the levels are 40 apart.
int NearestCubeLevel(int value) { return value < 48 ? 0 : std::max((value - 36) / 40, 1); }

}  // namespace

constinit const std::array<uint32_t, 256> PaletteData = MakePalette();

TColor FindClosestColor(uint8_t red, uint8_t green, uint8_t blue) {
  int best = 0;
  int bestDistance = INT32_MAX;
  const auto consider = [&](int index) {
    const auto rgb = static_cast<int>(PaletteData[index]);
    const int r = red - (rgb >> 16), g = green - (rgb >> 8 & 0xFF), b = blue - (rgb & 0xFF);
    // Strictly less, so the first of equals wins: white gives 15, not 231 in the cube.
    if (const int distance = r * r + g * g + b * b; distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  };
  for (int index = 0; index < FirstCubeColor; ++index) consider(index);
  // The squared distance is a sum over the channels, so the nearest level of each gives the
  // nearest cube colour.
  consider(FirstCubeColor + 36 * NearestCubeLevel(red) + 6 * NearestCubeLevel(green) +
           NearestCubeLevel(blue));
  consider(FirstGrey + std::clamp((red + green + blue - 10) / 30, 0, Greys - 1));  // Nearest to the mean.
  return static_cast<TColor>(best);
}

}  // namespace kivterm
