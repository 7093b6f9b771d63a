// The text of each generated unit.

#pragma once

#include <span>
#include <string>

#include <kiv/core/guid.h>
#include <kivcodegen/model.h>
#include <trevi/output.h>

namespace kivcodegen {

// Each hands the text to `write` in pieces of about a MiB, so that a large unit is never held whole.
using TUnitSink = trevi::TOutputFiles::TPieceWriter;

void RuntimeUnit(const TGeneratorSettings& settings, const TUnitSink& write);
void DtoUnit(const TApiModel& model, const TUnitSink& write);
void ClientUnit(const TApiModel& model, const TUnitSink& write);
void ServerUnit(const TApiModel& model, const TUnitSink& write);

// Takes one GUID for each service.
void InterfaceUnit(const TApiModel& model, std::span<const kiv::TGuid> guids, const TUnitSink& write);

}  // namespace kivcodegen
