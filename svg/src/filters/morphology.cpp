// feMorphology. The least or greatest value in a rectangle is that of its rows' results, so the two axes are
// handled in turn. Along a line, the method of van Herk, Gil and Werman takes three comparisons for each
// pixel, whatever the radius: cut into blocks as long as the window, any window is the end of one block and
// the start of the next.

#include <vector>

#include <kiv/core/arithmetic.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

template <bool Dilate>
TPixel Extreme(TPixel a, TPixel b) {
  const auto pick = [](uint16_t p, uint16_t q) { return Dilate ? std::max(p, q) : std::min(p, q); };
  return {pick(a.Red, b.Red), pick(a.Green, b.Green), pick(a.Blue, b.Blue), pick(a.Alpha, b.Alpha)};
}

// Filters lines of one length, beyond whose ends everything is transparent.
template <bool Dilate>
class TLineFilter {
 public:
  TLineFilter(size_t length, size_t radius)
      : FLength(length),
        FRadius(std::min(radius, length)),
        FToEnd(length + 2 * FRadius),
        FFromStart(FToEnd) {}

  // Replaces the pixels first[0], first[stride], and so on.
  void Apply(TPixel* first, size_t stride) {
    std::ranges::fill(FToEnd, TPixel{});
    for (size_t i = 0; i < FLength; ++i) FToEnd[i + FRadius] = first[i * stride];
    FFromStart = FToEnd;

    const size_t window = 2 * FRadius + 1;
    for (size_t start = 0; start < FToEnd.size(); start += window) {
      const size_t last = std::min(start + window, FToEnd.size()) - 1;
      for (size_t i = start; i < last; ++i)
        FFromStart[i + 1] = Extreme<Dilate>(FFromStart[i + 1], FFromStart[i]);
      for (size_t i = last; i > start; --i) FToEnd[i - 1] = Extreme<Dilate>(FToEnd[i - 1], FToEnd[i]);
    }
    for (size_t i = 0; i < FLength; ++i)
      first[i * stride] = Extreme<Dilate>(FToEnd[i], FFromStart[i + window - 1]);
  }

 private:
  size_t FLength;
  size_t FRadius;
  std::vector<TPixel> FToEnd;
  std::vector<TPixel> FFromStart;
};

template <bool Dilate>
void Filter(TPlane& plane, int radiusX, int radiusY) {
  const TPixelBox box = plane.Box();
  TLineFilter<Dilate> rows(box.Width(), radiusX);
  for (int y = box.Top; y < box.Bottom; ++y) rows.Apply(plane.At(box.Left, y), 1);
  TLineFilter<Dilate> columns(box.Height(), radiusY);
  for (int x = box.Left; x < box.Right; ++x) columns.Apply(plane.At(x, box.Top), box.Width());
}

}  // namespace

TPlane SVGFilterMorphology(const TFilterSite& site, const TPlane& input,
                           const TSVGFilterPrimitive& primitive) {
  const int radiusX = kiv::Round(NumberAt(primitive, 0) * site.Scale);
  const int radiusY = kiv::Round(NumberAt(primitive, 1) * site.Scale);
  if (radiusX < 0 || radiusY < 0) return {};

  const bool dilate = primitive.Mode == moDilate;
  const TPixelBox reached = dilate ? site.Frame.Near(input.Box(), radiusX, radiusY) : input.Box();
  const TPixelBox box = reached.Near(site.Subregion, radiusX, radiusY);
  site.Account.Charge(box.Area(), 2);  // Both passes, as long as laying two pixels.
  TPlane plane = input.Copy(box, site.Account);
  (dilate ? Filter<true> : Filter<false>)(plane, radiusX, radiusY);
  plane.Crop(site.Subregion);
  return plane;
}

}  // namespace kivsvg
