// The formats of array items, which the OpenAPI document leaves out but the code generator needs.

#pragma once

#include <string>
#include <vector>

#include <trevi/json.h>

namespace drelgen {

// The format that the Discovery document gives the items of an array property at one level, as "int64" of an
// array of 64-bit integers; level 0 is the property's "items".
struct TItemFormat {
  std::string Schema;
  std::string Property;
  size_t Level = 0;
  std::string Format;
};

using TItemFormats = std::vector<TItemFormat>;

// Collects them, so that the Discovery document can go before the OpenAPI document is made.
TItemFormats CollectItemFormats(const trevi::TJsonObject& discovery);

// Gives the items in `openApi` those formats, where they have neither a format nor a reference.
void AddItemFormats(const TItemFormats& formats, trevi::TJsonObject& openApi);

}  // namespace drelgen
