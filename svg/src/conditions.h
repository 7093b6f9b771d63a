#pragma once

#include <string_view>

#include <kivsvg/dom.h>

namespace kivsvg {

// Whether an element's requiredExtensions, requiredFeatures and systemLanguage let it be drawn.
bool ConditionsPass(const TSVGElement& element, std::string_view language);

}  // namespace kivsvg
