#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivsvg {

inline constexpr uint16_t SVGOpaque = 65535;

enum TSVGColorInterpolation : uint8_t { ciSRGB, ciLinearRGB };
enum TSVGMaskMode : uint8_t { mmLuminance, mmAlpha };

// Four 16-bit channels, not premultiplied. The default is transparent.
struct TSVGColor {
  uint16_t Red = 0;
  uint16_t Green = 0;
  uint16_t Blue = 0;
  uint16_t Alpha = 0;

  static constexpr TSVGColor FromBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
    const auto widen = [](uint8_t value) { return static_cast<uint16_t>(value * 257); };
    return {widen(red), widen(green), widen(blue), widen(alpha)};
  }
  static constexpr TSVGColor Transparent() { return {}; }
  static constexpr TSVGColor Black() { return {0, 0, 0, SVGOpaque}; }

  // A colour keyword of SVG 1.1 or a system colour of CSS 2, in any case. False gives transparent.
  static bool FromName(std::string_view name, TSVGColor& color);

  // Reads #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba() or a name. False leaves the colour alone.
  bool TryParse(std::string_view text);

  bool IsEightBit() const;

  // "#rrggbbaa", or four digits to a channel if two do not hold it.
  std::string ToString() const;

  bool operator==(const TSVGColor&) const = default;
};

using TSVGColorArray = std::vector<TSVGColor>;

// From an sRGB channel to linear light in 0..1, and back.
double SVGToLinear(uint16_t channel);
uint16_t SVGFromLinear(double value);

// The system colours ("ButtonFace", "Window", ...) belong to the whole process: change them only while no
// other thread reads styles. False means that `name` is none of them; `color` is then transparent.
bool SVGSystemColor(std::string_view name, TSVGColor& color);
bool SVGSetSystemColor(std::string_view name, TSVGColor color);
void SVGResetSystemColors();

}  // namespace kivsvg
