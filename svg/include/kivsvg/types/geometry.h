// Points, affine matrices and rectangles, in user units. Angles are in degrees.

#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace kivsvg {

enum TSVGFillRule : uint8_t { frNonZero, frEvenOdd };

// The side of a viewport that a percentage refers to.
enum TSVGLengthAxis : uint8_t { laHorizontal, laVertical, laDiagonal };

inline constexpr double RadiansPerDegree = std::numbers::pi / 180;

// A position or a direction.
struct TSVGPoint {
  double X = 0;
  double Y = 0;

  // "x y"
  std::string ToString() const;

  bool operator==(const TSVGPoint&) const = default;
  friend constexpr TSVGPoint operator+(TSVGPoint a, TSVGPoint b) { return {a.X + b.X, a.Y + b.Y}; }
  friend constexpr TSVGPoint operator-(TSVGPoint a, TSVGPoint b) { return {a.X - b.X, a.Y - b.Y}; }
  friend constexpr TSVGPoint operator*(TSVGPoint a, double factor) { return {a.X * factor, a.Y * factor}; }
};

using TSVGPointArray = std::vector<TSVGPoint>;

constexpr double Dot(TSVGPoint a, TSVGPoint b) { return a.X * b.X + a.Y * b.Y; }
constexpr double Cross(TSVGPoint a, TSVGPoint b) { return a.X * b.Y - a.Y * b.X; }

// matrix(A B C D E F), which maps (x, y) to (A x + C y + E, B x + D y + F). The default is the identity.
struct TSVGMatrix {
  double A = 1;
  double B = 0;
  double C = 0;
  double D = 1;
  double E = 0;
  double F = 0;

  static constexpr TSVGMatrix Identity() { return {}; }
  static constexpr TSVGMatrix Translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static constexpr TSVGMatrix Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static TSVGMatrix Rotation(double degrees);
  static TSVGMatrix RotationAbout(double degrees, double cx, double cy);
  static TSVGMatrix SkewingX(double degrees);
  static TSVGMatrix SkewingY(double degrees);

  constexpr bool IsIdentity() const { return *this == Identity(); }
  constexpr double Determinant() const { return A * D - B * C; }

  // The length of the longer of the two mapped unit axes.
  double MaxScale() const;

  // The matrix that applies this one first, then `other`.
  constexpr TSVGMatrix Compose(const TSVGMatrix& other) const {
    return {A * other.A + B * other.C,           A * other.B + B * other.D,
            C * other.A + D * other.C,           C * other.B + D * other.D,
            E * other.A + F * other.C + other.E, E * other.B + F * other.D + other.F};
  }

  // False, leaving `inverse` alone, if the determinant is within 1e-12 of zero.
  bool Invert(TSVGMatrix& inverse) const;

  constexpr TSVGPoint Transform(TSVGPoint p) const { return {A * p.X + C * p.Y + E, B * p.X + D * p.Y + F}; }
  constexpr TSVGPoint TransformVector(TSVGPoint v) const { return {A * v.X + C * v.Y, B * v.X + D * v.Y}; }

  // "identity" or "[a b c d e f]"
  std::string ToString() const;

  bool operator==(const TSVGMatrix&) const = default;
};

// Empty unless it has both width and height. The default is Empty(), from which Include grows bounds.
struct TSVGRect {
  double Left = std::numeric_limits<double>::infinity();
  double Top = std::numeric_limits<double>::infinity();
  double Right = -std::numeric_limits<double>::infinity();
  double Bottom = -std::numeric_limits<double>::infinity();

  static constexpr TSVGRect Empty() { return {}; }
  static constexpr TSVGRect CreateSize(double x, double y, double width, double height) {
    return {x, y, x + width, y + height};
  }

  constexpr bool IsEmpty() const { return !(Right > Left && Bottom > Top); }
  constexpr double Width() const { return IsEmpty() ? 0 : Right - Left; }
  constexpr double Height() const { return IsEmpty() ? 0 : Bottom - Top; }

  constexpr void Include(TSVGPoint p) {
    *this = {std::min(Left, p.X), std::min(Top, p.Y), std::max(Right, p.X), std::max(Bottom, p.Y)};
  }

  TSVGRect Union(const TSVGRect& other) const;
  TSVGRect Intersect(const TSVGRect& other) const;

  // The bounds of the mapped corners.
  TSVGRect Transform(const TSVGMatrix& matrix) const;

  // Maps objectBoundingBox units onto the rectangle; the identity if it is empty.
  TSVGMatrix UnitSquareTransform() const;

  // The length that 100% stands for.
  double PercentBase(TSVGLengthAxis axis) const;

  // "empty" or "[left top right bottom]"
  std::string ToString() const;

  bool operator==(const TSVGRect&) const = default;
};

}  // namespace kivsvg
