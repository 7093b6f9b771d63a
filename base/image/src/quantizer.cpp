// Median cut: all colours start in one box. Again and again, the box whose pixels spread most along one
// channel is cut in two at that channel's median. Each box then gives the mean of its pixels.

#include <kiv/image/quantizer.h>

#include <algorithm>
#include <limits>

namespace kiv {
namespace {

struct TCountedColor {
  std::array<uint8_t, 3> Channels;
  uint32_t Count;
};

// How the pixels of a box lie along one channel.
struct TAxis {
  double Spread = 0;  // The sum of squared distances from the mean.
  uint8_t Mean = 0;
  uint8_t Cut = 0;  // Where Spread is positive, some pixels lie above this value and some do not.
};

TAxis Measure(std::span<const TCountedColor> colors, int channel) {
  std::array<uint64_t, 256> counts{};
  uint64_t total = 0;
  uint64_t sum = 0;
  for (const TCountedColor& color : colors) {
    counts[color.Channels[channel]] += color.Count;
    total += color.Count;
    sum += uint64_t{color.Count} * color.Channels[channel];
  }

  TAxis axis{.Mean = static_cast<uint8_t>((sum + total / 2) / total)};
  const double mean = static_cast<double>(sum) / static_cast<double>(total);
  uint64_t before = 0;
  for (int value = 0; value < 256; before += counts[value++]) {
    axis.Spread += static_cast<double>(counts[value]) * (value - mean) * (value - mean);
    if (2 * before < total && before + counts[value] < total) axis.Cut = static_cast<uint8_t>(value);
  }
  return axis;
}

struct TBox {
  explicit TBox(std::span<TCountedColor> colors)
      : Colors(colors), Axes{Measure(colors, 0), Measure(colors, 1), Measure(colors, 2)} {}

  size_t WidestChannel() const { return std::ranges::max_element(Axes, {}, &TAxis::Spread) - Axes.begin(); }
  double Spread() const { return Axes[WidestChannel()].Spread; }

  // Keeps the lower half and returns the upper.
  TBox Split() {
    const size_t channel = WidestChannel();
    const uint8_t cut = Axes[channel].Cut;
    const auto upper = std::ranges::partition(
        Colors, [=](const TCountedColor& color) { return color.Channels[channel] <= cut; });
    *this = TBox(Colors.first(Colors.size() - upper.size()));
    return TBox({upper.begin(), upper.end()});
  }

  std::span<TCountedColor> Colors;
  std::array<TAxis, 3> Axes;
};

}  // namespace

uint32_t& TKivMedianCutQuantizer::CountOf(uint8_t red, uint8_t green, uint8_t blue) {
  std::unique_ptr<TBlueCounts>& counts = FCounts[red << 8 | green];
  if (counts == nullptr) {
    counts = std::make_unique<TBlueCounts>();
    ++FBlueCountsMade;
  }
  return (*counts)[blue];
}

// Counts stop at their largest value.
void TKivMedianCutQuantizer::Add(const TKivCustomImage& image) {
  const auto count = [&](uint8_t red, uint8_t green, uint8_t blue) {
    uint32_t& blueCount = CountOf(red, green, blue);
    if (blueCount != std::numeric_limits<uint32_t>::max()) ++blueCount;
  };
  if (image.PixelFormat() == pfColor16) {
    for (const TKivColor color : image.Pixels())
      count(NarrowChannel(color.Red), NarrowChannel(color.Green), NarrowChannel(color.Blue));
    return;
  }
  const std::span<const uint8_t> bytes = image.Bytes();
  for (size_t i = 0; i < bytes.size(); i += BytesPerPixel(image.PixelFormat()))
    count(bytes[i], bytes[i + 1], bytes[i + 2]);
}

void TKivMedianCutQuantizer::Add(TKivColor color, uint64_t count) {
  if (count == 0) return;
  uint32_t& total = CountOf(NarrowChannel(color.Red), NarrowChannel(color.Green), NarrowChannel(color.Blue));
  total = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{total} + count, std::numeric_limits<uint32_t>::max()));
}

std::vector<TKivColor> TKivMedianCutQuantizer::Palette(size_t colorCount) const {
  std::vector<TCountedColor> colors;
  for (size_t redGreen = 0; redGreen < FCounts.size(); ++redGreen) {
    if (FCounts[redGreen] == nullptr) continue;
    for (size_t blue = 0; blue < 256; ++blue) {
      const uint32_t count = (*FCounts[redGreen])[blue];
      if (count != 0) colors.push_back({{uint8_t(redGreen >> 8), uint8_t(redGreen), uint8_t(blue)}, count});
    }
  }
  if (colors.empty() || colorCount == 0) return {};

  std::vector<TBox> boxes{TBox(colors)};
  while (boxes.size() < colorCount) {
    TBox& widest = *std::ranges::max_element(boxes, {}, &TBox::Spread);
    if (widest.Spread() == 0) break;
    boxes.push_back(widest.Split());
  }

  std::vector<TKivColor> palette;
  for (const TBox& box : boxes)
    palette.push_back(ColorFromBytes(box.Axes[0].Mean, box.Axes[1].Mean, box.Axes[2].Mean));
  return palette;
}

}  // namespace kiv
