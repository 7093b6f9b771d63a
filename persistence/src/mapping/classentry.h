#pragma once

#include <string_view>

#include <ledra/relations.h>

#include "mapping/node.h"

namespace ledra {

// Applies all of a class's entry but its relations. Where it renames a column, the class's indexes follow,
// and so do its foreign keys in `relations`, unless that is null.
void ApplyClassEntry(const TMappingNode& entry, TPersisterDef& def, const TOPRelationRegistry* relations);

// The column that `name` stands for in `node`: that of the property of this name, or else the column of this
// name.
const std::string& MappedColumn(const TMappingNode& node, const TPersisterDef& def, std::string_view name);

}  // namespace ledra
