#pragma once

#include <string>
#include <string_view>

namespace kivcodegen {

// A string constant of Pascal with that value. Strings hold UTF-16 in Delphi's dialect and UTF-8 in the
// other.
std::string PascalString(std::string_view text, bool delphiCode);

}  // namespace kivcodegen
