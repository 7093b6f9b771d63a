#pragma once

#include <optional>
#include <string_view>

#include <kivsvg/style/properties.h>

namespace kivsvg {

// The property with exactly this name.
std::optional<TSVGProperty> FindProperty(std::string_view name);

// Applies one value, or "inherit". Other values of fill and stroke need paint servers and are ignored here.
void ApplyProperty(TSVGComputedStyle& style, TSVGProperty property, std::string_view text,
                   const TSVGComputedStyle& parent);

}  // namespace kivsvg
