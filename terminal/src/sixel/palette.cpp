// Median cut: pixels are counted in a histogram with five bits to a channel. Starting from one box around
// them all, the box with the largest product of extent and population is cut at the median of its longest
// axis, until there are enough. Each box gives the mean of its pixels.

#include <algorithm>
#include <array>

#include <kiv/terminal/sixelbitmap.h>

namespace kiv {
namespace {

constexpr int Levels = 32;

using TCellPosition = std::array<int, 3>;

// Sums are kept instead of means, so that cells can be added together in any order without
// rounding.
struct TPopulation {
  int64_t Count = 0;
  int64_t R = 0, G = 0, B = 0;  // Sums.

  void Add(const TPopulation& other) {
    Count += other.Count;
    R += other.R;
    G += other.G;
    B += other.B;
  }

  TSixelColor Mean() const {
    // A picture with no opaque pixels leaves a box without population, which gives the default
    // colour instead of a division by zero.
    return Count == 0 ? TSixelColor{} : SixelColor(R / Count, G / Count, B / Count);
  }
};

using THistogram = std::vector<TPopulation>;

// Blue varies fastest: the cell (1, 2, 3) has the index (1 * 32 + 2) * 32 + 3 = 1091.
constexpr int HistIndex(int r, int g, int b) { return (r * Levels + g) * Levels + b; }

// Both bounds are inclusive, so an extent of 0 means a single level on that axis.
struct TColorBox {
  TCellPosition Min{0, 0, 0};
  TCellPosition Max{Levels - 1, Levels - 1, Levels - 1};
  TPopulation Pixels;

  int Extent(int axis) const { return Max[axis] - Min[axis]; }
  int LongestAxis() const {
    return std::ranges::max({0, 1, 2}, {}, [this](int axis) { return Extent(axis); });
  }
  // Zero for a box of one cell or without pixels, neither of which can be cut.
  int64_t Score() const { return Extent(LongestAxis()) * Pixels.Count; }
};

void ForEachOccupiedCell(const THistogram& histogram, const TColorBox& box, auto visit) {
  for (int r = box.Min[0]; r <= box.Max[0]; ++r) {
    for (int g = box.Min[1]; g <= box.Max[1]; ++g) {
      for (int b = box.Min[2]; b <= box.Max[2]; ++b) {
        const TPopulation& cell = histogram[HistIndex(r, g, b)];
        if (cell.Count > 0) visit(TCellPosition{r, g, b}, cell);
      }
    }
  }
}

TColorBox ShrinkBox(const THistogram& histogram, const TColorBox& box) {
  // The bounds start inside out, so the first occupied cell sets both of them. If there is none,
  // the box is returned with its old bounds and no pixels.
  TColorBox tight{.Min = box.Max, .Max = box.Min};
  ForEachOccupiedCell(histogram, box, [&](TCellPosition position, const TPopulation& cell) {
    tight.Pixels.Add(cell);
    for (int axis = 0; axis < 3; ++axis) {
      tight.Min[axis] = std::min(tight.Min[axis], position[axis]);
      tight.Max[axis] = std::max(tight.Max[axis], position[axis]);
    }
  });
  return tight.Pixels.Count > 0 ? tight : TColorBox{box.Min, box.Max};
}

// Leaves the lower part in `box` and returns the upper one.
TColorBox SplitBox(const THistogram& histogram, TColorBox& box) {
  // The box must have a score above 0, so its longest axis has at least two levels. As it was
  // shrunk before, its first and last slices are occupied and neither part comes out empty.
  const int axis = box.LongestAxis();
  std::array<int64_t, Levels> slices{};
  ForEachOccupiedCell(histogram, box, [&](TCellPosition position, const TPopulation& cell) {
    slices[position[axis]] += cell.Count;
  });
  // Slices of 30, 30, 20 and 20 pixels at levels 4 to 7 are cut after level 5, where 60 of the 100
  // pixels are reached. Stopping at Max - 1 leaves at least one level for the upper part.
  int cut = box.Min[axis];
  for (int64_t below = 0; cut < box.Max[axis] - 1; ++cut) {
    below += slices[cut];
    if (2 * below >= box.Pixels.Count) break;
  }
  TColorBox upper = box;
  upper.Min[axis] = cut + 1;
  box.Max[axis] = cut;
  box = ShrinkBox(histogram, box);
  return ShrinkBox(histogram, upper);
}

}  // namespace

TSixelPalette BuildAdaptivePalette(const TSixelBitmap& bitmap, int count) {
  THistogram histogram(Levels * Levels * Levels);
  for (const TSixelColor c : bitmap.Pixels()) {
    // Only the cell is chosen with five bits. The sums take the full channel values, so the means
    // keep their precision.
    if (!bitmap.IsTransparent(c)) histogram[HistIndex(c.R >> 3, c.G >> 3, c.B >> 3)].Add({1, c.R, c.G, c.B});
  }

  std::vector<TColorBox> boxes{ShrinkBox(histogram, {})};
  while (std::ssize(boxes) < count) {
    TColorBox& best = *std::ranges::max_element(boxes, {}, &TColorBox::Score);
    // Every box is down to one cell, or there are no pixels, so the palette ends up shorter than
    // asked for. It still has at least one entry.
    if (best.Score() == 0) break;
    // SplitBox is done with the reference before push_back can move the boxes.
    boxes.push_back(SplitBox(histogram, best));
  }

  TSixelPalette palette;
  for (const TColorBox& box : boxes) palette.push_back(box.Pixels.Mean());
  return palette;
}

TSixelPalette BuildFixedPalette(int count) {
  count = std::clamp(count, MinSixelColors, MaxSixelColors);
  TSixelPalette palette;
  const auto addGrey = [&](int level) { palette.push_back(SixelColor(level, level, level)); };
  if (count < 8) {
    // Four colours give the greys 0, 85, 170 and 255. The division needs MinSixelColors to be at
    // least 2.
    for (int i = 0; i < count; ++i) addGrey(i * 255 / (count - 1));
    return palette;
  }

  // Finds the largest colour cube that fits: a count of 256 gives a side of 6, which is 216
  // colours and leaves 40 for greys.
  int side = 2;
  while ((side + 1) * (side + 1) * (side + 1) <= count) ++side;
  const int cube = side * side * side;
  // Takes the last digit of a number in base `side` and spreads it over 0 to 255. With a side of
  // 6, entry 123 has the digits 3, 2, 3 and so the colour 153, 102, 153.
  const auto level = [=](int digits) { return digits % side * 255 / (side - 1); };
  for (int i = 0; i < cube; ++i)
    palette.push_back(SixelColor(level(i / side / side), level(i / side), level(i)));
  const int greys = count - cube;
  // Dividing by greys + 1 leaves out black and white, which the cube already has: 40 greys run
  // from 6 to 248.
  for (int i = 1; i <= greys; ++i) addGrey(i * 255 / (greys + 1));
  return palette;
}

}  // namespace kiv
