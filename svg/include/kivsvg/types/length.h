#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/types/geometry.h>

namespace kivsvg {

enum TSVGLengthUnit : uint8_t { luNumber, luPercent, luEm, luEx, luPx, luCm, luMm, luIn, luPt, luPc };
inline constexpr std::string_view SVGLengthUnitNames[] = {"",   "%",  "em", "ex", "px",
                                                          "cm", "mm", "in", "pt", "pc"};

// A number as it was written, with its unit.
struct TSVGLength {
  double Value = 0;
  TSVGLengthUnit LengthUnit = luNumber;

  static constexpr TSVGLength Zero() { return {}; }

  // Whether it depends on neither the viewport nor the font.
  bool IsAbsolute() const { return LengthUnit != luPercent && LengthUnit != luEm && LengthUnit != luEx; }

  // In user units.
  double Resolve(double percentBase, double fontSize, double xHeight, double dpi) const;

  std::string ToString() const;

  bool operator==(const TSVGLength&) const = default;
};

using TSVGLengthArray = std::vector<TSVGLength>;

// What relative lengths refer to.
struct TSVGLengthContext {
  TSVGRect Viewport{0, 0, 100, 100};
  double FontSize = 16;
  double XHeight = 8;
  double DPI = 96;

  static constexpr TSVGLengthContext Default() { return {}; }

  double Resolve(TSVGLength length, TSVGLengthAxis axis) const;
};

}  // namespace kivsvg
