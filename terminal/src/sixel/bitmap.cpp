#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kiv/terminal/sixelbitmap.h>

namespace kiv {
namespace {

struct TPoint {
  int64_t X, Y;
};

// Positive if `p` lies clockwise of the edge from `a` to `b`, and 0 on it. The products need 65 bits.
__int128 EdgeFunction(TPoint a, TPoint b, TPoint p) {
  return static_cast<__int128>(b.X - a.X) * (p.Y - a.Y) - static_cast<__int128>(b.Y - a.Y) * (p.X - a.X);
}

// The coordinate `start + direction x n` on an axis of `size` pixels.
struct TAxisWalk {
  int64_t Start;
  int Direction;
  int Size;

  int64_t At(int64_t n) const { return Start + Direction * n; }

  // The steps n in 0 .. `last` that are inside; first > last if none is.
  std::pair<int64_t, int64_t> Visible(int64_t last) const {
    const int64_t toFirst = Direction > 0 ? -Start : Start - (Size - 1);
    const int64_t toLast = Direction > 0 ? Size - 1 - Start : Start;
    return {std::max<int64_t>(toFirst, 0), std::min(toLast, last)};
  }
};

int64_t CeilDivide(__int128 numerator, __int128 denominator) {
  const __int128 quotient = numerator / denominator;
  return static_cast<int64_t>(quotient + (numerator % denominator > 0 ? 1 : 0));
}

// The first n in [begin, end) for which `reached` holds, given that it stays true once it does; `end` if
// none.
int64_t FirstStep(int64_t begin, int64_t end, auto reached) {
  while (begin < end) {
    const int64_t middle = begin + (end - begin) / 2;
    if (reached(middle)) {
      end = middle;
    } else {
      begin = middle + 1;
    }
  }
  return begin;
}

uint64_t SquareRootFloor(uint64_t value) {
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(value)));
  while (static_cast<unsigned __int128>(root) * root > value) --root;
  while (static_cast<unsigned __int128>(root + 1) * (root + 1) <= value) ++root;
  return root;
}

// Visits those pixels of the rectangle, corners included, that lie inside the bitmap.
void ForEachPixel(const TSixelBitmap& bitmap, int left, int top, int right, int bottom, auto visit) {
  right = std::min(right, bitmap.Width() - 1);
  bottom = std::min(bottom, bitmap.Height() - 1);
  for (int y = std::max(top, 0); y <= bottom; ++y) {
    for (int x = std::max(left, 0); x <= right; ++x) visit(x, y);
  }
}

}  // namespace

TSixelColor SixelBlend(TSixelColor a, TSixelColor b, double factor) {
  if (!(factor > 0)) return a;
  if (factor >= 1) return b;
  const auto mix = [=](int from, int to) { return Round<uint8_t>(from + (to - from) * factor); };
  return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

void TSixelBitmap::SetSize(int width, int height) {
  const int64_t count = int64_t{width} * height;
  if (width < 0 || height < 0 || count > MaxSixelPixels) {
    throw ESixel(fmt::format("Invalid bitmap size: {}x{}", width, height));
  }
  FPixels = std::vector<TSixelColor>(count);
  FWidth = width;
  FHeight = height;
}

void TSixelBitmap::SetMaxColors(int count) { FMaxColors = std::clamp(count, MinSixelColors, MaxSixelColors); }

TSixelColor TSixelBitmap::GetPixel(int x, int y) const {
  return Contains(x, y) ? FPixels[y * FWidth + x] : TSixelColor{};
}

void TSixelBitmap::BlendPixel(int x, int y, TSixelColor color, double opacity) {
  Plot(x, y, SixelBlend(GetPixel(x, y), color, opacity));
}

void TSixelBitmap::Clear(TSixelColor color) { std::ranges::fill(FPixels, color); }

void TSixelBitmap::HLine(int x1, int x2, int y, TSixelColor color) {
  if (x1 <= x2) FillRect(x1, y, x2, y, color);
}

void TSixelBitmap::FillRect(int x1, int y1, int x2, int y2, TSixelColor color) {
  ForEachPixel(*this, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
               [&](int x, int y) { FPixels[y * FWidth + x] = color; });
}

// Line and Circle compute the pixels that Bresenham's and the midpoint algorithm visit, but only those
// near the bitmap, so that a shape far larger than it costs no more than one of its size.
//
// Bresenham's line takes one step along its longer axis each time. Its n-th pixel lies n x shorter / longer
// off that axis along the shorter one, rounded to the nearest integer with halves rounded down.
void TSixelBitmap::Line(int x1, int y1, int x2, int y2, TSixelColor color) {
  const int64_t dx = std::abs(int64_t{x2} - x1);
  const int64_t dy = std::abs(int64_t{y2} - y1);
  const bool alongX = dx >= dy;
  const TAxisWalk major =
      alongX ? TAxisWalk{x1, x1 < x2 ? 1 : -1, FWidth} : TAxisWalk{y1, y1 < y2 ? 1 : -1, FHeight};
  const TAxisWalk minor =
      alongX ? TAxisWalk{y1, y1 < y2 ? 1 : -1, FHeight} : TAxisWalk{x1, x1 < x2 ? 1 : -1, FWidth};
  const int64_t length = std::max(dx, dy);
  const int64_t across = std::min(dx, dy);
  const auto offset = [&](int64_t n) {
    return length == 0 ? 0 : CeilDivide(static_cast<__int128>(2 * n) * across - length, __int128{2} * length);
  };

  auto [first, last] = major.Visible(length);
  const auto [minorFirst, minorLast] = minor.Visible(INT64_MAX);
  // The offset grows with n, so the steps whose pixel is inside on the shorter axis form a range too.
  first = FirstStep(first, last + 1, [&](int64_t n) { return offset(n) >= minorFirst; });
  last = FirstStep(first, last + 1, [&](int64_t n) { return offset(n) > minorLast; }) - 1;
  for (int64_t n = first; n <= last; ++n) {
    const int64_t a = major.At(n);
    const int64_t b = minor.At(offset(n));
    alongX ? Plot(a, b, color) : Plot(b, a, color);
  }
}

// The midpoint algorithm walks the octant from the top of the circle, x from 0 while x <= y, and keeps y
// while the midpoint (x + 1, y - 1/2) lies inside. So at each x, y is the largest with x² + (y - 1/2)² < r².
// Only the x that place one of the eight mirrored points inside the bitmap in one direction are taken.
void TSixelBitmap::Circle(int cx, int cy, int radius, TSixelColor color) {
  if (radius < 0) return;
  const auto heightAt = [&](int64_t x) -> int64_t {
    if (x == 0) return radius;
    const uint64_t inside = 4 * static_cast<uint64_t>(int64_t{radius} * radius - x * x);
    return inside == 0 ? -1 : static_cast<int64_t>((SquareRootFloor(inside - 1) + 1) / 2);
  };
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (const auto& [centre, size] : {std::pair{cx, FWidth}, {cy, FHeight}}) {
    for (const int direction : {-1, 1}) ranges.push_back(TAxisWalk{centre, direction, size}.Visible(radius));
  }
  std::ranges::sort(ranges);
  int64_t x = 0;
  for (const auto& [first, last] : ranges) {
    for (x = std::max(x, first); x <= last; ++x) {
      const int64_t y = heightAt(x);
      if (x > y) return;
      for (const int across : {-1, 1}) {
        for (const int down : {-1, 1}) {
          Plot(cx + across * x, cy + down * y, color);
          Plot(cx + across * y, cy + down * x, color);
        }
      }
    }
  }
}

void TSixelBitmap::FillCircle(double cx, double cy, double radius, TSixelColor color) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || radius <= 0) return;
  const auto cover = [&](int x, int y) {
    BlendPixel(x, y, color, radius - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5);
  };
  const double reach = radius + 1;
  ForEachPixel(*this, Floor(cx - reach), Floor(cy - reach), Ceil(cx + reach), Ceil(cy + reach), cover);
}

void TSixelBitmap::FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, TSixelColor color) {
  TPoint a{x1, y1}, b{x2, y2}, c{x3, y3};
  const auto area = EdgeFunction(a, b, c);
  if (area == 0) {
    Line(x1, y1, x2, y2, color);
    Line(x2, y2, x3, y3, color);
    return;
  }
  if (area < 0) std::swap(b, c);
  const auto [left, right] = std::minmax({x1, x2, x3});
  const auto [top, bottom] = std::minmax({y1, y2, y3});
  ForEachPixel(*this, left, top, right, bottom, [&](int x, int y) {
    const TPoint p{x, y};
    if (EdgeFunction(a, b, p) >= 0 && EdgeFunction(b, c, p) >= 0 && EdgeFunction(c, a, p) >= 0)
      Plot(x, y, color);
  });
}

}  // namespace kiv
