// From colours to palette indices, with or without Floyd-Steinberg error diffusion.

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include <kiv/terminal/sixelbitmap.h>

namespace kiv {
namespace {

template <class T>
constexpr T Distance(T r, T g, T b) {
  return 3 * r * r + 4 * g * g + 2 * b * b;
}

// Gives the answers of NearestColor, and remembers them.
class TColorCache {
 public:
  explicit TColorCache(std::span<const TSixelColor> palette) {
    for (int index = 0; const TSixelColor color : palette)
      FByGreen.push_back({color.R, color.G, color.B, index++});
    std::ranges::sort(FByGreen, {}, &TEntry::G);
    for (int g = 0; g < 256; ++g)
      FStarts[g] = std::ranges::lower_bound(FByGreen, g, {}, &TEntry::G) - FByGreen.begin();
  }

  int16_t IndexOf(int r, int g, int b) {
    int16_t& index = FIndices[(r >> 2) << 12 | (g >> 2) << 6 | b >> 2];
    if (index < 0) [[unlikely]]
      index = Search(r, g, b);
    return index;
  }

 private:
  struct TEntry {
    int R, G, B, Index;
  };

  // Goes both ways from the same green, until green alone is further off than the best so far.
  int16_t Search(int r, int g, int b) const {
    int best = INT32_MAX;  // Distance and index in one number, so that the lowest index wins a tie.
    for (const int step : {1, -1}) {
      for (ptrdiff_t i = FStarts[g] - (step < 0 ? 1 : 0); i >= 0 && i < std::ssize(FByGreen); i += step) {
        const TEntry& entry = FByGreen[i];
        if (Distance(0, g - entry.G, 0) * MaxSixelColors > best) break;
        best = std::min(best, Distance(r - entry.R, g - entry.G, b - entry.B) * MaxSixelColors + entry.Index);
      }
    }
    return static_cast<int16_t>(best % MaxSixelColors);
  }

  std::vector<TEntry> FByGreen;
  std::array<ptrdiff_t, 256> FStarts{};
  TIndexArray FIndices = TIndexArray(1 << 18, -1);
};

struct TError {
  int R = 0, G = 0, B = 0;
};

// Each pixel gathers its share of the errors of the pixel to its left and the three above, in sixteenths.
void MapDithered(const TSixelBitmap& bitmap, std::span<const TSixelColor> palette, TIndexArray& indices) {
  TColorCache cache(palette);
  const size_t width = bitmap.Width();
  std::vector<TError> above(width + 2), current(width + 2);  // With a guard at each end.
  for (size_t row = 0; row < indices.size(); row += width) {
    above.swap(current);
    TError error;
    for (size_t x = 0; x < width; ++x) {
      const auto adjust = [&](int value, int TError::*channel) {
        const int share =
            above[x].*channel + 5 * above[x + 1].*channel + 3 * above[x + 2].*channel + 7 * error.*channel;
        return std::clamp(value + share / 16, 0, 255);
      };
      if (const TSixelColor color = bitmap.Pixels()[row + x]; bitmap.IsTransparent(color)) {
        error = {};
      } else {
        const int r = adjust(color.R, &TError::R), g = adjust(color.G, &TError::G),
                  b = adjust(color.B, &TError::B);
        const TSixelColor chosen = palette[indices[row + x] = cache.IndexOf(r, g, b)];
        error = {r - chosen.R, g - chosen.G, b - chosen.B};
      }
      current[x + 1] = error;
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
    const auto distance = Distance<int64_t>(red - palette[i].R, green - palette[i].G, blue - palette[i].B);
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
