// A Variant as the JSON text that its column holds. What plain JSON cannot tell apart is tagged:
//
//   {"$vartype": "empty"}
//   {"$vartype": "currency", "value": "12.5"}
//   {"$vartype": "date", "value": "2024-03-01T12:30:00.000"}
//   {"$vartype": "array", "value": [[1,2],[3,4]]}     an array of arrays; untagged, this has two dimensions
//
// The width of an integer and the bounds of an array are lost, and every string comes back as varWideString.

#pragma once

#include <string>
#include <string_view>

#include <kiv/reflect/variant.h>
#include <ledra/errors.h>

namespace ledra {

// Whether tags are written; they are always read. Change it at start-up, if at all.
inline bool LedraVariantJSONTypeTags = true;

// Raises ELedraJson for NaN, an infinity, an error Variant, and nesting beyond kiv::MaxJsonDepth.
std::string VariantToJSON(const TVariant& value);

// Empty text gives null. Raises ELedraJson for anything that is not the JSON above, and EConvertError for an
// amount or a date that does not exist.
TVariant JSONToVariant(std::string_view text);

}  // namespace ledra
