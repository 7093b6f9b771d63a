/*
 * Reads colours from hex digits, rgb() and rgba() calls or names, writes them back as hex, and
 * converts channels between sRGB encoding and linear light. The parsers assign the colour only
 * once the whole text has been accepted, so a failed parse leaves the target as it was.
 */
#include <kivsvg/types/color.h>

#include <algorithm>
#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kivsvg/types/basics.h>
#include <kivsvg/types/scanner.h>

namespace kivsvg {
namespace {

bool TryParseHex(std::string_view digits, TSVGColor& color) {
  const size_t size = digits.size();
  if (size != 3 && size != 4 && size != 6 && size != 8) return false;
  if (!std::all_of(digits.begin(), digits.end(), kiv::IsAsciiHexDigit)) return false;

  const size_t width = size > 4 ? 2 : 1;
  const auto channel = [&](size_t index) -> uint8_t {
    const size_t at = index * width;
    // Three or six digits have no alpha part, which makes the colour opaque.
    if (at >= size) return 255;
    // With a width of 1 both lookups hit the same digit, so f80 gives ff, 88 and 00.
    return kiv::HexDigitValue(digits[at]) * 16 + kiv::HexDigitValue(digits[at + width - 1]);
  };
  color = TSVGColor::FromBytes(channel(0), channel(1), channel(2), channel(3));
  return true;
}

// A percentage, or a number that is multiplied by `scale`.
bool ScanChannel(TSVGScanner& scanner, double scale, uint8_t& channel) {
  double value = 0;
  if (!scanner.ScanListNumber(value)) return false;
  // 20% and, with the scale of 255 that alpha uses, 0.2 both come to 51.
  channel = kiv::Round<uint8_t>(scanner.SkipChar('%') ? value * 255 / 100 : value * scale);
  return true;
}

bool TryParseArguments(TSVGScanner& scanner, bool hasAlpha, TSVGColor& color) {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  scanner.SkipWsp();
  if (!scanner.SkipChar('(')) return false;
  if (!ScanChannel(scanner, 1, red) || !ScanChannel(scanner, 1, green) || !ScanChannel(scanner, 1, blue)) {
    return false;
  }
  if (hasAlpha && !ScanChannel(scanner, 255, alpha)) return false;
  scanner.SkipWspComma();
  // Text after the bracket makes the whole colour invalid; TryParse has trimmed outer blanks
  // beforehand.
  if (!scanner.SkipChar(')') || !scanner.AtEnd()) return false;
  color = TSVGColor::FromBytes(red, green, blue, alpha);
  return true;
}

}  // namespace

bool TSVGColor::TryParse(std::string_view text) {
  text = kiv::Trim(text);
  if (text.starts_with('#')) return TryParseHex(text.substr(1), *this);

  TSVGScanner scanner(text);
  const std::string_view name = scanner.ScanName();
  const bool hasAlpha = kiv::SameText(name, "rgba");
  if (hasAlpha || kiv::SameText(name, "rgb")) return TryParseArguments(scanner, hasAlpha, *this);

  TSVGColor named;
  if (!FromName(text, named)) return false;
  *this = named;
  return true;
}

// A byte times 257 has two equal halves, as 80 becomes 8080, so a remainder means that two hex
// digits would lose precision.
bool TSVGColor::IsEightBit() const {
  return Red % 257 == 0 && Green % 257 == 0 && Blue % 257 == 0 && Alpha % 257 == 0;
}

std::string TSVGColor::ToString() const {
  if (IsEightBit()) return kiv::Format("#%02x%02x%02x%02x", Red / 257, Green / 257, Blue / 257, Alpha / 257);
  return kiv::Format("#%04x%04x%04x%04x", Red, Green, Blue, Alpha);
}

double SVGToLinear(uint16_t channel) {
  const double value = channel / 65535.0;
  // The two pieces of the sRGB curve meet here: 0.04045 / 12.92 is about 0.0031308, the threshold
  // in SVGFromLinear.
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

uint16_t SVGFromLinear(double value) {
  const double encoded = value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
  return kiv::Round<uint16_t>(encoded * 65535);
}

}  // namespace kivsvg
