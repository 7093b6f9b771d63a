/*
 * Does the arithmetic of points, affine matrices and rectangles. A matrix maps x to A * x + C * y
 * + E and y to B * x + D * y + F, and Compose applies the left matrix before its argument. Empty
 * rectangles are handled apart, so their coordinates do not enter a union or a transformed box.
 */
#include <kivsvg/types/geometry.h>

#include <array>
#include <cmath>

#include <kivsvg/types/basics.h>

namespace kivsvg {

std::string TSVGPoint::ToString() const { return SVGFormatFloats(std::array{X, Y}); }

TSVGMatrix TSVGMatrix::Rotation(double degrees) {
  const double cos = std::cos(degrees * RadiansPerDegree);
  const double sin = std::sin(degrees * RadiansPerDegree);
  return {cos, sin, -sin, cos, 0, 0};
}

TSVGMatrix TSVGMatrix::RotationAbout(double degrees, double cx, double cy) {
  // Moves the centre to the origin, turns there and moves it back.
  return Translation(-cx, -cy).Compose(Rotation(degrees)).Compose(Translation(cx, cy));
}

TSVGMatrix TSVGMatrix::SkewingX(double degrees) { return {.C = std::tan(degrees * RadiansPerDegree)}; }

TSVGMatrix TSVGMatrix::SkewingY(double degrees) { return {.B = std::tan(degrees * RadiansPerDegree)}; }

// The longer image of the two unit vectors: A, B, C, D of 3, 4, 0, 2 give 5.
double TSVGMatrix::MaxScale() const { return std::sqrt(std::max(A * A + B * B, C * C + D * D)); }

bool TSVGMatrix::Invert(TSVGMatrix& inverse) const {
  const double det = Determinant();
  // Written as a negation so that a NaN determinant fails too; the output is then left alone.
  if (!(std::abs(det) > 1e-12)) return false;
  inverse = {D / det, -B / det, -C / det, A / det, (C * F - D * E) / det, (B * E - A * F) / det};
  return true;
}

std::string TSVGMatrix::ToString() const {
  return IsIdentity() ? "identity" : "[" + SVGFormatFloats(std::array{A, B, C, D, E, F}) + "]";
}

TSVGRect TSVGRect::Union(const TSVGRect& other) const {
  if (IsEmpty()) return other;
  if (other.IsEmpty()) return *this;
  TSVGRect both = *this;
  both.Include({other.Left, other.Top});
  both.Include({other.Right, other.Bottom});
  return both;
}

TSVGRect TSVGRect::Intersect(const TSVGRect& other) const {
  const TSVGRect overlap{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                         std::min(Bottom, other.Bottom)};
  return overlap.IsEmpty() ? Empty() : overlap;
}

TSVGRect TSVGRect::Transform(const TSVGMatrix& matrix) const {
  TSVGRect bounds;
  if (IsEmpty()) return bounds;
  // A turn can make any corner the outermost one, so all four count.
  for (const double x : {Left, Right}) {
    for (const double y : {Top, Bottom}) bounds.Include(matrix.Transform({x, y}));
  }
  return bounds;
}

TSVGMatrix TSVGRect::UnitSquareTransform() const {
  return IsEmpty() ? TSVGMatrix::Identity() : TSVGMatrix{Width(), 0, 0, Height(), Left, Top};
}

double TSVGRect::PercentBase(TSVGLengthAxis axis) const {
  if (axis == laHorizontal) return Width();
  if (axis == laVertical) return Height();
  // Lengths that follow neither axis use the diagonal over the root of 2: 30 by 40 gives 50 /
  // 1.414, about 35.36.
  return std::sqrt(Width() * Width() + Height() * Height()) / std::numbers::sqrt2;
}

std::string TSVGRect::ToString() const {
  return IsEmpty() ? "empty" : "[" + SVGFormatFloats(std::array{Left, Top, Right, Bottom}) + "]";
}

}  // namespace kivsvg
