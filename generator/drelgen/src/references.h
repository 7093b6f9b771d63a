// References of a Discovery document that name no schema at all.

#pragma once

#include <trevi/json.h>

namespace drelgen {

// Raises ETrevi, with where it stands, for a "$ref" whose value is neither a schema's name nor an object (an
// object is what a property or parameter called "$ref" has). The conversion would take an empty or a numeric
// reference for no reference at all, and so for a string, where one to a missing schema is refused.
void CheckReferences(const trevi::TJsonObject& discovery);

}  // namespace drelgen
