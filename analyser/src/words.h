// Lists of words, written as one text with a blank between them, and dotted names.

#pragma once

#include <algorithm>
#include <string_view>

#include <kiv/core/text.h>

namespace kivsonar {

// Whether the list holds the word, ignoring case.
constexpr bool IsOneOf(std::string_view word, std::string_view list) {
  while (!list.empty()) {
    const size_t length = std::min(list.find(' '), list.size());
    if (kiv::SameText(list.substr(0, length), word)) return true;
    list.remove_prefix(std::min(length + 1, list.size()));
  }
  return false;
}

// The parts of "a.b.c" are "c" and "a.b".
constexpr std::string_view LastNamePart(std::string_view name) { return name.substr(name.rfind('.') + 1); }

constexpr std::string_view QualifierPart(std::string_view name) {
  const size_t dot = name.rfind('.');
  return name.substr(0, dot == name.npos ? 0 : dot);
}

}  // namespace kivsonar
