// From colours to palette indices, with or without Floyd-Steinberg error diffusion.

#include <fmt/core.h>

#include <algorithm>

#include <kiv/terminal/sixelbitmap.h>

namespace kiv {
namespace {

class TColorCache {
 public:
  explicit TColorCache(std::span<const TSixelColor> palette) : FPalette(palette) {}

  int16_t IndexOf(int r, int g, int b) {
    int16_t& index = FIndices[(r >> 2) << 12 | (g >> 2) << 6 | b >> 2];
    if (index < 0) index = static_cast<int16_t>(NearestColor(FPalette, r, g, b));
    return index;
  }

 private:
  std::span<const TSixelColor> FPalette;
  TIndexArray FIndices = TIndexArray(1 << 18, -1);
};

// In sixteenths.
struct TError {
  int R = 0, G = 0, B = 0;

  void Add(TError error, int weight) {
    R += error.R * weight;
    G += error.G * weight;
    B += error.B * weight;
  }
};

void MapDithered(const TSixelBitmap& bitmap, std::span<const TSixelColor> palette, TIndexArray& indices) {
  TColorCache cache(palette);
  const size_t width = bitmap.Width();
  std::vector<TError> current(width + 2), below(width + 2);  // With a guard at each end.
  const auto adjust = [](int channel, int error) { return std::clamp(channel + error / 16, 0, 255); };
  for (size_t row = 0; row < indices.size(); row += width) {
    current.swap(below);
    std::ranges::fill(below, TError{});
    for (size_t x = 0; x < width; ++x) {
      const TSixelColor color = bitmap.Pixels()[row + x];
      if (bitmap.IsTransparent(color)) continue;
      const TError carried = current[x + 1];
      const int r = adjust(color.R, carried.R), g = adjust(color.G, carried.G),
                b = adjust(color.B, carried.B);
      indices[row + x] = cache.IndexOf(r, g, b);
      const TSixelColor chosen = palette[indices[row + x]];
      const TError error{r - chosen.R, g - chosen.G, b - chosen.B};
      current[x + 2].Add(error, 7);
      below[x].Add(error, 3);
      below[x + 1].Add(error, 5);
      below[x + 2].Add(error, 1);
    }
  }
}

void MapDirectly(const TSixelBitmap& bitmap, std::span<const TSixelColor> palette, TIndexArray& indices) {
  TColorCache cache(palette);
  std::ranges::transform(bitmap.Pixels(), indices.begin(), [&](TSixelColor color) -> int16_t {
    return bitmap.IsTransparent(color) ? -1 : cache.IndexOf(color.R, color.G, color.B);
  });
}

}  // namespace

int NearestColor(std::span<const TSixelColor> palette, int red, int green, int blue) {
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int i = 0; i < std::ssize(palette) && bestDistance > 0; ++i) {
    const int64_t r = red - palette[i].R, g = green - palette[i].G, b = blue - palette[i].B;
    const int64_t distance = 3 * r * r + 4 * g * g + 2 * b * b;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

TIndexArray MapPixels(const TSixelBitmap& bitmap, std::span<const TSixelColor> palette) {
  if (palette.empty() || palette.size() > MaxSixelColors) {
    throw ESixel(fmt::format("Invalid palette size: {}", palette.size()));
  }
  TIndexArray indices(bitmap.Pixels().size(), -1);
  (bitmap.Dither ? MapDithered : MapDirectly)(bitmap, palette, indices);
  return indices;
}

}  // namespace kiv
