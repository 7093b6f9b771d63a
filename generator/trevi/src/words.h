// Tests of a word's start or end against a short list, ignoring case.

#pragma once

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include <kiv/core/text.h>

namespace trevi {

using TWords = std::initializer_list<std::string_view>;

inline bool StartsWithOneOf(std::string_view text, TWords words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return kiv::StartsWithText(text, word); });
}

inline bool EndsWithOneOf(std::string_view text, TWords words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return kiv::EndsWithText(text, word); });
}

}  // namespace trevi
