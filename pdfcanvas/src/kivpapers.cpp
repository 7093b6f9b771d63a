/*
 * Converts tables of paper sizes between inches and centimetres, and finds the smallest paper that
 * holds a given area.
 */
#include <kiv/pdfcanvas/kivpapers.h>

namespace kiv {
namespace {

constexpr double CentimetersPerInch = 2.54;

TPaperSizes Scaled(TPaperTable table, double factor) {
  TPaperSizes sizes;
  for (const auto& [name, width, height] : table) {
    sizes.push_back({name, static_cast<float>(width * factor), static_cast<float>(height * factor)});
  }
  return sizes;
}

bool Holds(const TPaperSize& size, float width, float height) {
  return size.Width >= width && size.Height >= height;
}

}  // namespace

TPaperSizes Sizes_InchToCm(TPaperTable table) { return Scaled(table, CentimetersPerInch); }
TPaperSizes Sizes_CmToInch(TPaperTable table) { return Scaled(table, 1 / CentimetersPerInch); }

// A paper replaces the best one only if it fits inside it, so for 20 by 28, 21 by 29.7 wins over
// 29.7 by 42 in either order. Sizes are not turned, and a default one is returned if none fits.
TPaperSize GetPaperSize(float width, float height, std::span<const TPaperTable> tables) {
  const TPaperSize* best = nullptr;
  for (const TPaperTable table : tables) {
    for (const TPaperSize& size : table) {
      if (Holds(size, width, height) && (!best || Holds(*best, size.Width, size.Height))) best = &size;
    }
  }
  return best ? *best : TPaperSize{};
}

}  // namespace kiv
