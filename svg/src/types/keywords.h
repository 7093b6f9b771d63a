// Enumerations whose keywords stand in an array, in the order of their values.

#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include <kiv/core/text.h>

namespace kivsvg {

using TKeywords = std::span<const std::string_view>;

// Finds `text`, trimmed and ignoring case. False leaves `value` alone.
template <class TEnum>
bool TryKeyword(std::string_view text, TKeywords keywords, TEnum& value) {
  text = kiv::Trim(text);
  for (size_t i = 0; i < keywords.size(); ++i) {
    if (kiv::SameText(text, keywords[i])) {
      value = static_cast<TEnum>(i);
      return true;
    }
  }
  return false;
}

// The same for exactly that word.
template <class TEnum>
bool TryExactKeyword(std::string_view word, TKeywords keywords, TEnum& value) {
  const auto found = std::find(keywords.begin(), keywords.end(), word);
  if (found == keywords.end()) return false;
  value = static_cast<TEnum>(found - keywords.begin());
  return true;
}

// Whether `text`, trimmed and ignoring case, is `keyword`.
inline bool IsKeyword(std::string_view text, std::string_view keyword) {
  return kiv::SameText(kiv::Trim(text), keyword);
}

inline constexpr std::string_view WhiteSpace = " \t\n\r";
inline constexpr std::string_view WhiteSpaceOrComma = " \t\n\r,";

// Takes the next run of characters other than `separators` off `text`; empty if there is none.
inline std::string_view NextWord(std::string_view& text, std::string_view separators) {
  text.remove_prefix(std::min(text.find_first_not_of(separators), text.size()));
  const std::string_view word = text.substr(0, text.find_first_of(separators));
  text.remove_prefix(word.size());
  return word;
}

}  // namespace kivsvg
