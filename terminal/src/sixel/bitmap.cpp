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

// Bresenham's algorithm.
void TSixelBitmap::Line(int x1, int y1, int x2, int y2, TSixelColor color) {
  const int64_t dx = std::abs(int64_t{x2} - x1);
  const int64_t dy = std::abs(int64_t{y2} - y1);
  int64_t error = dx - dy;
  for (int x = x1, y = y1; x != x2 || y != y2;) {
    Plot(x, y, color);
    const int64_t doubled = 2 * error;
    if (doubled > -dy) {
      error -= dy;
      x += x1 < x2 ? 1 : -1;
    }
    if (doubled < dx) {
      error += dx;
      y += y1 < y2 ? 1 : -1;
    }
  }
  Plot(x2, y2, color);
}

// The midpoint algorithm, which walks one octant.
void TSixelBitmap::Circle(int cx, int cy, int radius, TSixelColor color) {
  int64_t decision = 1 - int64_t{radius};
  for (int64_t x = 0, y = radius; x <= y; ++x) {
    for (const int across : {-1, 1}) {
      for (const int down : {-1, 1}) {
        Plot(cx + across * x, cy + down * y, color);
        Plot(cx + across * y, cy + down * x, color);
      }
    }
    if (decision < 0) {
      decision += 2 * x + 3;
    } else {
      decision += 2 * (x - y) + 5;
      --y;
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
