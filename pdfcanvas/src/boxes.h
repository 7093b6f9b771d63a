// Rectangles as boxes of pixels, which include all four edges.

#pragma once

#include <algorithm>
#include <cstdint>

#include <kiv/core/arithmetic.h>
#include <kiv/pdfcanvas/canvas.h>

namespace kiv::canvas {

constexpr bool IsEmpty(const TRect& box) { return box.Right < box.Left || box.Bottom < box.Top; }

constexpr bool Contains(const TRect& box, int x, int y) {
  return x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom;
}

// The box that a caller's rectangle stands for, whatever the order of its corners.
constexpr TRect DeviceRect(const TRect& rect) {
  return {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
          std::max(rect.Top, rect.Bottom)};
}

constexpr TRect BoxAt(int x, int y, TKivImageSize size) {
  return {x, y, Saturate<int>(int64_t{x} + size.Width - 1), Saturate<int>(int64_t{y} + size.Height - 1)};
}

constexpr TKivImageSize SizeOf(const TRect& box) {
  return {Saturate<int>(int64_t{box.Right} - box.Left + 1), Saturate<int>(int64_t{box.Bottom} - box.Top + 1)};
}

constexpr TRect Intersection(const TRect& a, const TRect& b) {
  const TRect common{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                     std::min(a.Bottom, b.Bottom)};
  return IsEmpty(common) ? EmptyBox : common;
}

// Grows `box`, which may be empty, around `other`, which is not.
constexpr void Enclose(TRect& box, const TRect& other) {
  box = IsEmpty(box) ? other
                     : TRect{std::min(box.Left, other.Left), std::min(box.Top, other.Top),
                             std::max(box.Right, other.Right), std::max(box.Bottom, other.Bottom)};
}

// The pixels that lie on the canvas and inside its clip.
inline TRect DrawableBox(const TKivCustomCanvas& canvas) {
  const TRect all = BoxAt(0, 0, {canvas.GetWidth(), canvas.GetHeight()});
  return Intersection(all, canvas.Clipping ? DeviceRect(canvas.ClipRect) : all);
}

}  // namespace kiv::canvas
