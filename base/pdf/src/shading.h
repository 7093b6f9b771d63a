#pragma once

#include <string>

#include <kiv/pdf/resources.h>

namespace kiv::pdf {

// The entries of a shading's dictionary, with its function. It must have a stop.
std::string ShadingEntries(const TPDFShading& shading);

}  // namespace kiv::pdf
