// Operations on UTF-8 text that look only at its ASCII characters, whatever the locale.
//
// A function that returns a std::string_view returns a part of its argument, and lives no longer than it.

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// These take a char, a byte or a code point; nothing beyond ASCII is in any class.
constexpr bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLower(char32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiAlpha(char32_t c) { return IsAsciiLower(c | 0x20); }
constexpr bool IsAsciiAlnum(char32_t c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiHexDigit(char32_t c) {
  return IsAsciiDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// Blank, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool IsAsciiSpace(char32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 0 to 15, or -1 for any other character.
constexpr int HexDigitValue(char32_t c) {
  if (!IsAsciiHexDigit(c)) return -1;
  return static_cast<int>(IsAsciiDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
}

constexpr char LowerCase(char c) { return IsAsciiUpper(c) ? static_cast<char>(c | 0x20) : c; }
constexpr char UpperCase(char c) { return IsAsciiLower(c) ? static_cast<char>(c & ~0x20) : c; }
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);

// Comparisons with "Text" in their name ignore case.
constexpr bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

constexpr bool StartsWithText(std::string_view text, std::string_view prefix) {
  return SameText(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

// Whether `text` is one of `words`.
constexpr bool IsOneOfText(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (SameText(text, word)) return true;
  }
  return false;
}

// Negative, zero or positive, by the unsigned bytes of the texts in lower case.
int CompareText(std::string_view a, std::string_view b);

// The position of the first `part` at or after `from`, or npos.
size_t FindText(std::string_view text, std::string_view part, size_t from = 0);

inline bool ContainsText(std::string_view text, std::string_view part) {
  return FindText(text, part) != text.npos;
}
inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
inline bool Contains(std::string_view text, char c) { return text.find(c) != text.npos; }

// `text` without the pair of single or double quotation marks that may enclose it.
constexpr std::string_view Unquoted(std::string_view text) {
  const bool quoted = text.size() >= 2 && text.front() == text.back() && (text[0] == '"' || text[0] == '\'');
  return quoted ? text.substr(1, text.size() - 2) : text;
}

// Without the blanks and control characters (every byte up to 32) at its start, its end, or both.
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);

// The pieces between the separators, empty ones included. Empty text has no pieces.
std::vector<std::string_view> Split(std::string_view text, char separator);

// The lines, which end in LF, CR LF or CR. A break at the very end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text);

// The pieces, any range of strings or views, with `separator` between them.
template <class TRange>
std::string Join(const TRange& pieces, std::string_view separator) {
  std::string result;
  std::string_view gap;
  for (const auto& piece : pieces) {
    result.append(gap).append(piece);
    gap = separator;
  }
  return result;
}

// The pieces, strings or views, one after the other.
template <class... TPieces>
std::string Concat(const TPieces&... pieces) {
  std::string result;
  result.reserve((std::string_view(pieces).size() + ...));
  (result.append(pieces), ...);
  return result;
}

// Replaces each `from`, left to right, without looking into what it has put in. An empty `from` never
// matches.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace kiv
