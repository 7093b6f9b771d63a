/*
 * Writes numbers as decimal text and reads UTF-8 one code point at a time through a position that
 * counts from 1.
 */
#include <kivsvg/types/basics.h>

#include <bit>

#include <kiv/core/numbertext.h>
#include <kiv/core/unicode.h>

namespace kivsvg {

std::string SVGFormatFloat(double value) { return kiv::FloatToDecimal(value, 6); }

std::string SVGFormatFloats(std::span<const double> values) {
  std::string text;
  for (const double value : values) {
    if (!text.empty()) text += ' ';
    text += SVGFormatFloat(value);
  }
  return text;
}

char32_t SVGNextCodePoint(std::string_view text, size_t& index) {
  if (index < 1 || index > text.size()) return kiv::ReplacementCharacter;
  const auto lead = static_cast<uint8_t>(text[index++ - 1]);
  const int length = std::countl_one(lead);
  if (length == 0) return lead;
  if (length == 1 || length > 4) return kiv::ReplacementCharacter;

  char32_t codePoint = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i, ++index) {
    // The index stays on the byte that broke the sequence, so the next call reads it as a lead:
    // after E2 41 gives a replacement character, 41 still comes out as A.
    if (index > text.size() || !kiv::IsUtf8Continuation(text[index - 1])) return kiv::ReplacementCharacter;
    codePoint = codePoint << 6 | (text[index - 1] & 0x3F);
  }
  return codePoint;
}

}  // namespace kivsvg
