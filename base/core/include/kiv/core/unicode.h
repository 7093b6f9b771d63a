// UTF-8 and UTF-16. Nothing here raises: what is ill-formed reads and converts as U+FFFD.

#pragma once

#include <string>
#include <string_view>

namespace kiv {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;
inline constexpr char32_t MaxCodePoint = 0x10FFFF;

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool IsUtf8Continuation(char byte) { return (byte & 0xC0) == 0x80; }

// Reads the well-formed sequence at `position` and moves past it. False at the end or if there is none.
bool TryNextCodePoint(std::string_view text, size_t& position, char32_t& codePoint);

// Reads the code point at `position`, which must lie inside the text, and moves past it. A byte or unit that
// starts no well-formed sequence is passed over by itself.
char32_t NextCodePoint(std::string_view text, size_t& position);
char32_t NextCodePoint(std::u16string_view text, size_t& position);

void AppendUtf8(std::string& text, char32_t codePoint);
void AppendUtf16(std::u16string& text, char32_t codePoint);

bool IsValidUtf8(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The text without the byte-order mark that it may start with.
std::string_view WithoutUtf8Bom(std::string_view text);

}  // namespace kiv
