#pragma once

#include <kiv/core/stringmap.h>

namespace kivsonar {

// The defined symbols, each with its value or an empty text.
using TDefines = kiv::TTextMap<std::string>;

// The truth of the expression of an {$IF}. What cannot be known before the code is resolved, such as a
// constant or Declared(X), counts as 0. Raises ESourceError if the expression is malformed.
bool EvaluateCondition(std::string_view expression, const TDefines& defines, int pointerSize);

}  // namespace kivsonar
