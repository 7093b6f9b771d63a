// feGaussianBlur as three box blurs along each axis (SVG 1.1, section 15.17).
//
// A pass averages premultiplied pixels with running sums, so its cost does not depend on the deviation. Every
// pass rounds its result to a pixel that is not premultiplied; between the passes that pixel is kept
// premultiplied again, ready for the next one.

#include <cmath>
#include <numbers>
#include <vector>

#include <kiv/core/arithmetic.h>

#include "filters/primitives.h"

namespace kivsvg {
namespace {

// The places that a pixel averages, relative to itself.
struct TWindow {
  int64_t Low;
  int64_t High;
};

int64_t SVGFilterBoxWidth(double deviation) {
  return std::max(0, kiv::Floor(deviation * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
}

// An even width has no middle: the first box leans left, the second right, and the third is one wider.
TWindow SVGFilterBoxWindow(int64_t width, int pass) {
  const int64_t half = width / 2;
  if (width == 0 || width % 2 == 1) return {-half, half};
  return {pass == 1 ? 1 - half : -half, pass == 0 ? half - 1 : half};
}

void Premultiply(TPixel& pixel) {
  const auto scale = [alpha = uint32_t{pixel.Alpha}](uint16_t& channel) {
    channel = static_cast<uint16_t>(alpha * channel / Full);
  };
  scale(pixel.Red);
  scale(pixel.Green);
  scale(pixel.Blue);
}

struct TSum {
  int64_t Red = 0;
  int64_t Green = 0;
  int64_t Blue = 0;
  int64_t Alpha = 0;

  void Add(TPixel pixel, int sign) {
    Red += sign * pixel.Red;
    Green += sign * pixel.Green;
    Blue += sign * pixel.Blue;
    Alpha += sign * pixel.Alpha;
  }
};

// Turns the sum over a window into a pixel.
class TAverager {
 public:
  TAverager(TWindow window, bool premultiply)
      : FShare(1.0 / static_cast<double>(window.High - window.Low + 1)), FPremultiply(premultiply) {}

  TPixel operator()(const TSum& sum) const {
    const uint32_t alpha = Mean(sum.Alpha);
    if (alpha == 0) return {};
    TPixel pixel{0, 0, 0, static_cast<uint16_t>(alpha)};
    if ((sum.Red | sum.Green | sum.Blue) == 0) return pixel;  // A shadow.
    const auto channel = [&](int64_t total) { return static_cast<uint16_t>(Mean(total) * Full / alpha); };
    pixel = {channel(sum.Red), channel(sum.Green), channel(sum.Blue), pixel.Alpha};
    if (FPremultiply) Premultiply(pixel);
    return pixel;
  }

 private:
  // The whole part of the quotient. The half keeps the product clear of the integers, so that its rounding
  // error cannot matter.
  uint32_t Mean(int64_t total) const {
    return static_cast<uint32_t>((static_cast<double>(total) + 0.5) * FShare);
  }

  double FShare;
  bool FPremultiply;
};

// Slides a window over `count` places. take(place, sign) adds a place to the sums or takes it away, and
// emit(place) is called while they hold the window of that place.
template <class TTake, class TEmit>
void Slide(int count, TWindow window, TTake take, TEmit emit) {
  const auto high = static_cast<int>(std::min<int64_t>(window.High, count));
  const auto low = static_cast<int>(std::max<int64_t>(window.Low, -count));
  for (int place = 0; place < high; ++place) take(place, 1);
  for (int place = 0; place < count; ++place) {
    if (place + high < count) take(place + high, 1);
    emit(place);
    if (place + low >= 0) take(place + low, -1);
  }
}

void BlurRows(const TPlane& source, TPlane& target, TWindow window) {
  const TPixelBox box = source.Box();
  const TAverager average(window, true);
  for (int y = box.Top; y < box.Bottom; ++y) {
    const TPixel* const in = source.At(box.Left, y);
    TPixel* const out = target.At(box.Left, y);
    TSum sum;
    Slide(
        box.Width(), window, [&](int x, int sign) { sum.Add(in[x], sign); },
        [&](int x) { out[x] = average(sum); });
  }
}

// All columns advance together, so that memory is read row by row.
void BlurColumns(const TPlane& source, TPlane& target, TWindow window, bool premultiply) {
  const TPixelBox box = source.Box();
  const TAverager average(window, premultiply);
  std::vector<TSum> sums(box.Width());
  const auto take = [&](int row, int sign) {
    const TPixel* in = source.At(box.Left, box.Top + row);
    for (TSum& sum : sums) sum.Add(*in++, sign);
  };
  const auto emit = [&](int row) {
    TPixel* out = target.At(box.Left, box.Top + row);
    for (const TSum& sum : sums) *out++ = average(sum);
  };
  Slide(box.Height(), window, take, emit);
}

}  // namespace

TPlane SVGFilterBlur(const TFilterSite& site, const TPlane& input, const TSVGFilterPrimitive& primitive) {
  const int64_t widthX = SVGFilterBoxWidth(NumberAt(primitive, 0) * site.Scale);
  const int64_t widthY = SVGFilterBoxWidth(NumberAt(primitive, 1) * site.Scale);
  if (widthX == 0 && widthY == 0) return site.CopyOf(input, input.Box());

  // Only what the input can reach, and what can reach the subregion, takes part.
  const int64_t reachX = widthX / 2 * 3;
  const int64_t reachY = widthY / 2 * 3;
  const TPixelBox box = site.Frame.Near(input.Box(), reachX, reachY).Near(site.Subregion, reachX, reachY);
  if (box.IsEmpty()) return {};

  // The six passes take about as long as laying four pixels, beyond the two planes.
  site.Account.Charge(box.Area(), 4);
  TPlane plane = input.Copy(box, site.Account);
  plane.ForEach([](TPixel& pixel, int, int) { Premultiply(pixel); });
  TPlane between(box, site.Account);
  for (int pass = 0; pass < 3; ++pass) {
    BlurRows(plane, between, SVGFilterBoxWindow(widthX, pass));
    BlurColumns(between, plane, SVGFilterBoxWindow(widthY, pass), pass < 2);
  }
  plane.Crop(site.Subregion);
  return plane;
}

}  // namespace kivsvg
