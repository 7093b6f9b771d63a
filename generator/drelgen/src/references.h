// References of a Discovery document that name no schema.

#pragma once

#include <trevi/json.h>

namespace drelgen {

// Raises ETrevi, with where it stands, for a "$ref" whose value is not the name of one of the document's
// schemas, wherever it is: in a property, an array's items, additional properties, a request or a response.
// A member called "$ref" of properties, parameters and the other maps of names is a name, not a reference.
void CheckReferences(const trevi::TJsonObject& discovery);

}  // namespace drelgen
