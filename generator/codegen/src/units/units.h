// The text of each generated unit.

#pragma once

#include <span>
#include <string>

#include <kiv/core/guid.h>
#include <kivcodegen/model.h>

namespace kivcodegen {

std::string RuntimeUnit(const TGeneratorSettings& settings);
std::string DtoUnit(const TApiModel& model);
std::string ClientUnit(const TApiModel& model);
std::string ServerUnit(const TApiModel& model);

// Takes one GUID for each service.
std::string InterfaceUnit(const TApiModel& model, std::span<const kiv::TGuid> guids);

}  // namespace kivcodegen
