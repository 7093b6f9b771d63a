/*
 * Turns C++ values into the text of PDF numbers, arrays, names and strings. Numbers go through
 * AppendNumber, which Array calls for each element and Rectangle reaches through Array. TextString
 * picks between a literal string and hexadecimal UTF-16. The only lasting state is a constant
 * table of color levels, built on first use.
 */
#include "syntax.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

namespace kiv::pdf {
namespace {

// Readers take digits without a point for a 32-bit integer.
constexpr float IntegerLimit = 2147483648.0f;

float ToSingle(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  // The negated comparison also catches NaN, which becomes 0 like any magnitude below the smallest
  // normal float. Infinities pass it and are clamped to the largest float.
  if (!(std::abs(value) >= std::numeric_limits<float>::min())) return 0;
  return static_cast<float>(std::clamp(value, -largest, largest));
}

}  // namespace

void AppendNumber(std::string& text, double value) {
  const float single = ToSingle(value);
  char buffer[64];
  const bool fitsInteger = std::abs(single) < IntegerLimit;
  // The range test comes first because converting a larger float to int is undefined. Going
  // through int also turns -0.0 into "0".
  const auto result = fitsInteger && static_cast<float>(static_cast<int>(single)) == single
                          ? std::to_chars(buffer, std::end(buffer), static_cast<int>(single))
                          : std::to_chars(buffer, std::end(buffer), single, std::chars_format::fixed);
  text.append(buffer, result.ptr - buffer);
  // Floats this large have no fraction, so their digits lack a point: 1e10 becomes
  // "10000000000.0".
  if (!fitsInteger) text += ".0";
}

std::string Array(std::span<const double> numbers) {
  std::string text = "[";
  for (const double number : numbers) {
    if (text.size() > 1) text += ' ';
    AppendNumber(text, number);
  }
  return text + ']';
}

std::string Rectangle(const TPDFDimensions& box) { return Array({box.Left, box.Bottom, box.Right, box.Top}); }

// The view points into the static table, so it stays valid after the call. For 0xFF8000, shift 8
// selects level 0x80, the text of 128/255.
std::string_view ColorComponent(TPDFColor color, int shift) {
  static const auto texts = [] {
    std::array<std::string, 256> result;
    for (int level = 0; level < 256; ++level) result[level] = FloatToDecimal(level / 255.0, 4);
    return result;
  }();
  return texts[color >> shift & 0xFF];
}

// Other bytes are written as # and two hex digits, so "Deja Vu" gives "/Deja#20Vu". Zero bytes are
// left out, since a PDF name cannot hold them.
std::string Name(std::string_view name) {
  std::string text = "/";
  for (const char c : name) {
    if (IsAsciiAlnum(c) || c == '-' || c == '_' || c == '.') {
      text += c;
    } else if (c != '\0') {
      text += fmt::format("#{:02X}", static_cast<uint8_t>(c));
    }
  }
  return text;
}

std::string LiteralString(std::string_view bytes) {
  std::string text = "(";
  for (const char c : bytes) {
    if (c == '(' || c == ')' || c == '\\' || c == '\r') text += '\\';
    text += c == '\r' ? 'r' : c;  // A bare carriage return would read as a line feed.
  }
  return text + ')';
}

// Control characters and anything beyond ASCII take the second form, led by the byte order mark:
// "é" gives "<FEFF00E9>". Empty text gives "()".
std::string TextString(std::string_view text) {
  if (std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~'; })) return LiteralString(text);
  return Concat("<FEFF", HexUtf16(Utf8ToUtf16(text)), ">");
}

std::string HexUtf16(std::u16string_view text) {
  std::string digits;
  for (const char16_t unit : text) {
    // The highest four bits come first, giving four digits per unit; a character outside the basic
    // plane gives eight.
    for (int shift = 12; shift >= 0; shift -= 4) digits += "0123456789ABCDEF"[unit >> shift & 15];
  }
  return digits;
}

// `kind` indexes the prefixes directly, so their order must match the values of TPDFResourceKind.
std::string ResourceName(TPDFResourceKind kind, int number) {
  static constexpr const char* prefixes[] = {"/GS", "/Sh", "/P", "/F", "/Im", "/Fm"};
  return prefixes[kind] + std::to_string(number);
}

}  // namespace kiv::pdf
