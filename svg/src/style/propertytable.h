#pragma once

#include <optional>
#include <string_view>

#include <kivsvg/style/properties.h>

namespace kivsvg {

// The property with exactly this name.
std::optional<TSVGProperty> FindProperty(std::string_view name);

// Whether a declaration of the property with this value counts in the cascade; one that does not is dropped,
// as CSS drops what it cannot parse.
bool SVGAcceptsValue(TSVGProperty property, std::string_view text);

// Applies one value, or "inherit". Other values of fill and stroke need paint servers and are ignored here.
void ApplyProperty(TSVGComputedStyle& style, TSVGProperty property, std::string_view text,
                   const TSVGComputedStyle& parent);

// Applies a value of a property that takes a length with a unit (the pen's width, dashes and offset, and the
// spacings), converted in `context` and the element's font size, which must be applied already. False for
// other properties and for "inherit", which ApplyProperty takes.
bool ApplyLengthProperty(TSVGComputedStyle& style, TSVGProperty property, std::string_view text,
                         const TSVGComputedStyle& parent, const TSVGLengthContext& context);

}  // namespace kivsvg
