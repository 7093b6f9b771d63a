// Attributes as values, with a default for one that is absent or malformed.

#pragma once

#include <string_view>

#include <kivsvg/read/values.h>

#include "types/keywords.h"

namespace kivsvg {

inline double SVGNumberOf(const TSVGElement& element, std::string_view name, double fallback = 0) {
  TryStrToSVGNumber(kiv::Trim(element.GetAttribute(name)), fallback);
  return fallback;
}

inline TSVGDoubleArray SVGNumbersOf(const TSVGElement& element, std::string_view name) {
  TSVGDoubleArray numbers;
  TryStrToSVGNumberList(element.GetAttribute(name), numbers);
  return numbers;
}

// The place of the attribute's value among `keywords`.
inline int KeywordOf(const TSVGElement& element, std::string_view name, TKeywords keywords,
                     int fallback = 0) {
  TryKeyword(element.GetAttribute(name), keywords, fallback);
  return fallback;
}

inline bool AttributeIs(const TSVGElement& element, std::string_view name, std::string_view keyword) {
  return IsKeyword(element.GetAttribute(name), keyword);
}

}  // namespace kivsvg
