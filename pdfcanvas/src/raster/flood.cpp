#include <algorithm>

#include "boxes.h"
#include "raster/region.h"

namespace kiv::canvas {

TRegion FloodedRegion(const TKivCustomImage& image, TPoint seed, TKivColor color, TKivFloodStyle style,
                      const TRect& limits) {
  TRegion region;
  if (!Contains(limits, seed.X, seed.Y)) return region;

  const std::span<const TKivColor> pixels = image.Pixels();
  std::vector<bool> taken(pixels.size());

  // Adds the whole of every open run that touches this stretch of a row.
  const auto addRuns = [&](int y, int from, int to) {
    const size_t row = static_cast<size_t>(y) * image.Width();
    const auto isOpen = [&](int x) {
      return !taken[row + x] && (pixels[row + x] == color) == (style == flSurface);
    };
    for (int x = from; x <= to; ++x) {
      if (!isOpen(x)) continue;
      int left = x;
      while (left > limits.Left && isOpen(left - 1)) --left;
      while (x < limits.Right && isOpen(x + 1)) ++x;
      std::fill_n(taken.begin() + static_cast<ptrdiff_t>(row + left), x - left + 1, true);
      region.push_back({y, left, x});
    }
  };

  // The region is its own queue: each run in turn adds those above and below it.
  addRuns(seed.Y, seed.X, seed.X);
  for (size_t next = 0; next < region.size(); ++next) {
    const TRun run = region[next];
    if (run.Y > limits.Top) addRuns(run.Y - 1, run.Left, run.Right);
    if (run.Y < limits.Bottom) addRuns(run.Y + 1, run.Left, run.Right);
  }
  std::ranges::sort(region);
  return region;
}

}  // namespace kiv::canvas
