#pragma once

#include <string>

#include <ledra/m2m.h>

namespace ledra {

// The mapping document of all that is registered. `links` may be null.
std::string MappingText(TOPRegistry& registry, const TOPManyToManyRegistry* links);

}  // namespace ledra
