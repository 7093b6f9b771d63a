#include <kiv/core/unicode.h>

#include <bit>
#include <cstdint>

namespace kiv {
namespace {

constexpr char32_t FirstHighSurrogate = 0xD800;
constexpr char32_t FirstLowSurrogate = 0xDC00;
constexpr char32_t FirstSupplementary = 0x10000;

// By the length of a UTF-8 sequence: the least code point that needs it, and the high bits of its first byte.
constexpr char32_t LeastCodePoint[] = {0, 0, 0x80, 0x800, FirstSupplementary};
constexpr uint8_t LeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};

bool IsScalarValue(char32_t c) { return c <= MaxCodePoint && !IsSurrogate(c); }

}  // namespace

bool TryNextCodePoint(std::string_view text, size_t& position, char32_t& codePoint) {
  if (position >= text.size()) return false;
  const auto lead = static_cast<uint8_t>(text[position]);
  if (lead < 0x80) {
    ++position;
    codePoint = lead;
    return true;
  }

  const size_t length = std::countl_one(lead);
  if (length < 2 || length > 4 || length > text.size() - position) return false;
  char32_t value = lead & (0x7F >> length);
  for (const char byte : text.substr(position + 1, length - 1)) {
    if (!IsUtf8Continuation(byte)) return false;
    value = value << 6 | (byte & 0x3F);
  }
  if (value < LeastCodePoint[length] || !IsScalarValue(value)) return false;
  position += length;
  codePoint = value;
  return true;
}

char32_t NextCodePoint(std::string_view text, size_t& position) {
  char32_t codePoint = ReplacementCharacter;
  if (!TryNextCodePoint(text, position, codePoint)) ++position;
  return codePoint;
}

char32_t NextCodePoint(std::u16string_view text, size_t& position) {
  const char32_t high = text[position++];
  if (!IsSurrogate(high)) return high;
  const char32_t low = position < text.size() ? text[position] : 0;
  if (high >= FirstLowSurrogate || !IsSurrogate(low) || low < FirstLowSurrogate) return ReplacementCharacter;
  ++position;
  return FirstSupplementary + ((high - FirstHighSurrogate) << 10) + (low - FirstLowSurrogate);
}

void AppendUtf8(std::string& text, char32_t codePoint) {
  if (!IsScalarValue(codePoint)) codePoint = ReplacementCharacter;
  int length = 4;
  while (codePoint < LeastCodePoint[length]) --length;

  int shift = 6 * (length - 1);
  text += static_cast<char>(LeadMark[length] | codePoint >> shift);
  while ((shift -= 6) >= 0) text += static_cast<char>(0x80 | (codePoint >> shift & 0x3F));
}

void AppendUtf16(std::u16string& text, char32_t codePoint) {
  if (!IsScalarValue(codePoint)) codePoint = ReplacementCharacter;
  if (codePoint < FirstSupplementary) {
    text += static_cast<char16_t>(codePoint);
    return;
  }
  const char32_t offset = codePoint - FirstSupplementary;
  text += static_cast<char16_t>(FirstHighSurrogate + (offset >> 10));
  text += static_cast<char16_t>(FirstLowSurrogate + (offset & 0x3FF));
}

bool IsValidUtf8(std::string_view text) {
  size_t position = 0;
  char32_t ignored = 0;
  while (TryNextCodePoint(text, position, ignored)) continue;
  return position == text.size();
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (size_t position = 0; position < text.size();) AppendUtf16(result, NextCodePoint(text, position));
  return result;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t position = 0; position < text.size();) AppendUtf8(result, NextCodePoint(text, position));
  return result;
}

std::string_view WithoutUtf8Bom(std::string_view text) {
  constexpr std::string_view Bom = "\xEF\xBB\xBF";
  return text.starts_with(Bom) ? text.substr(Bom.size()) : text;
}

}  // namespace kiv
