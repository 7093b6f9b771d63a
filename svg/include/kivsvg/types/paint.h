// What a shape is filled and stroked with, once its style is known.

#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/types/basics.h>
#include <kivsvg/types/color.h>
#include <kivsvg/types/geometry.h>

namespace kivsvg {

enum TSVGPaintServerKind : uint8_t { pkLinearGradient, pkRadialGradient, pkPattern };

enum TSVGSpreadMethod : uint8_t { smPad, smReflect, smRepeat };
inline constexpr std::string_view SVGSpreadMethodNames[] = {"pad", "reflect", "repeat"};

enum TSVGGradientUnits : uint8_t { guObjectBoundingBox, guUserSpaceOnUse };
inline constexpr std::string_view SVGGradientUnitsNames[] = {"objectBoundingBox", "userSpaceOnUse"};

struct TSVGGradientStop {
  // The offset and the opacity are clamped to 0..1.
  TSVGGradientStop(double offset, TSVGColor color, double opacity = 1)
      : Offset(SVGClamp(offset, 0, 1)), Color(color), Opacity(SVGClamp(opacity, 0, 1)) {}

  double Offset;
  TSVGColor Color;
  double Opacity;

  // The colour with the opacity in its alpha.
  TSVGColor EffectiveColor() const;

  std::string ToString() const;
};

using TSVGGradientStopArray = std::vector<TSVGGradientStop>;

struct TSVGGradient {
  TSVGPaintServerKind Kind = pkLinearGradient;
  TSVGColorInterpolation Interpolation = ciSRGB;
  TSVGGradientUnits Units = guObjectBoundingBox;
  TSVGSpreadMethod Spread = smPad;
  TSVGMatrix Transform;
  TSVGPoint StartPoint;  // The centre, if radial.
  TSVGPoint EndPoint;    // The centre, if radial.
  TSVGPoint FocalPoint;  // The start, if linear.
  double Radius = 0;
  TSVGGradientStopArray Stops;

  static TSVGGradient CreateLinear(TSVGPoint start, TSVGPoint end);
  static TSVGGradient CreateRadial(TSVGPoint center, double radius, TSVGPoint focus);

  void AddStop(const TSVGGradientStop& stop) { Stops.push_back(stop); }
  bool HasStops() const { return !Stops.empty(); }

  // Pulls the focus of a radial gradient to within 0.999 radii of the centre.
  void ClampFocus();

  // The raw offset of a point in gradient space. Degenerate geometry gives 1.
  double OffsetAt(TSVGPoint point) const;

  // Maps a raw offset into 0..1. Inline, as shading calls it for every pixel.
  double ApplySpread(double offset) const {
    if (Spread == smPad) return SVGClamp(offset, 0, 1);
    if (Spread == smRepeat) return offset - std::floor(offset);
    offset = std::abs(offset);
    offset -= 2 * std::floor(offset / 2);
    return offset > 1 ? 2 - offset : offset;
  }

  // The colour at a raw offset; transparent without stops.
  TSVGColor ColorAt(double offset) const;

  // Maps objectBoundingBox units onto `box`.
  static TSVGMatrix BoxTransform(const TSVGRect& box) { return box.UnitSquareTransform(); }

  std::string ToString() const;
};

// A gradient or pattern element, as the style resolver hands it out.
class ISVGPaintServer {
 public:
  virtual ~ISVGPaintServer() = default;

  virtual TSVGPaintServerKind GetPaintServerKind() const = 0;

  // The element's id, after its document's base URI and "#" if it lies in another document.
  virtual std::string GetPaintServerID() const = 0;

  // False for a pattern.
  virtual bool GetGradient(TSVGGradient& gradient) const = 0;
};

enum TSVGPaintKind : uint8_t { spNone, spColor, spServer };
enum TSVGPaintFallback : uint8_t { pfAbsent, pfNone, pfColor };

struct TSVGPaint {
  TSVGPaintKind Kind = spNone;
  TSVGColor Color;  // The solid colour, or the fallback of a server.
  const ISVGPaintServer* Server = nullptr;
  TSVGPaintFallback Fallback = pfAbsent;

  static constexpr TSVGPaint None() { return {}; }
  static constexpr TSVGPaint CreateColor(TSVGColor color) { return {.Kind = spColor, .Color = color}; }
  static constexpr TSVGPaint CreateServer(const ISVGPaintServer* server) {
    return {.Kind = spServer, .Server = server};
  }

  // The fallback of a server paint that has one; otherwise the paint itself.
  TSVGPaint Resolved() const;

  std::string ToString() const;
};

enum TSVGLineCap : uint8_t { lcButt, lcRound, lcSquare };
inline constexpr std::string_view SVGLineCapNames[] = {"butt", "round", "square"};

enum TSVGLineJoin : uint8_t { ljMiter, ljRound, ljBevel };
inline constexpr std::string_view SVGLineJoinNames[] = {"miter", "round", "bevel"};

struct TSVGPen {
  double Width = 1;
  TSVGLineCap Cap = lcButt;
  TSVGLineJoin Join = ljMiter;
  double MiterLimit = 4;
  TSVGDoubleArray Dashes;  // Empty for a solid line.
  double DashOffset = 0;

  static TSVGPen Default() { return {}; }

  bool IsDashed() const { return !Dashes.empty(); }
  std::string ToString() const;
};

}  // namespace kivsvg
