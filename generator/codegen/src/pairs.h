#pragma once

#include <string>

#include <kiv/core/stringlist.h>
#include <kiv/core/stringmap.h>

namespace kivcodegen {

// The "name=value" lines of a list, trimmed, without the "#" comments. Of two lines with one name the first
// counts.
template <class TMap = kiv::TStringMap<std::string>>
TMap PairsOf(const kiv::TStrings& lines) {
  TMap pairs;
  for (size_t i = 0; i < lines.Count(); ++i) {
    const std::string_view name = kiv::Trim(lines.NameAt(i));
    if (!name.empty() && !name.starts_with('#')) pairs.emplace(name, kiv::Trim(lines.ValueAt(i)));
  }
  return pairs;
}

}  // namespace kivcodegen
