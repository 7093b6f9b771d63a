#pragma once

namespace kiv {

struct TPoint {
  int X = 0;
  int Y = 0;

  bool operator==(const TPoint&) const = default;
};

// Four edges, with y running downwards.
template <class T>
struct TBasicRect {
  T Left = 0;
  T Top = 0;
  T Right = 0;
  T Bottom = 0;

  bool operator==(const TBasicRect&) const = default;
};

using TRect = TBasicRect<int>;
using TRectF = TBasicRect<float>;

}  // namespace kiv
