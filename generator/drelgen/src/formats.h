// The formats of array items, which the OpenAPI document leaves out but the code generator needs.

#pragma once

#include <trevi/json.h>

namespace drelgen {

// Gives the items of each array property in `openApi`, at every level, the format that the Discovery document
// gives them, as "int64" of an array of 64-bit integers. What has a format or a reference keeps it.
void AddItemFormats(const trevi::TJsonObject& discovery, trevi::TJsonObject& openApi);

}  // namespace drelgen
