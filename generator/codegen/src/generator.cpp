/*
 * Builds the model of an API and has each Pascal unit written from it into a set of output files.
 * PrepareApiData runs the model's steps; Execute then settles the interfaces' GUIDs and adds one
 * callback per unit, which writes its text into a sink. The Execute without a file set makes its
 * own and commits it last, so an exception on the way skips the commit. Settings carries state
 * between runs, because new GUIDs are added to its UUIDMap.
 */
#include <kivcodegen/generator.h>

#include <kiv/core/bytes.h>
#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/guid.h>
#include <kiv/core/hash.h>

#include "pairs.h"
#include "units/units.h"

namespace kivcodegen {
namespace {

// A GUID of version 8 (RFC 9562) that depends on the name alone.
kiv::TGuid GuidOfName(std::string_view name) {
  kiv::TGuid guid;
  // Each further hash also takes the one before it, so the second half is not a plain repeat of
  // the first.
  const uint64_t first = kiv::Fnv1a64(name, kiv::Fnv1a64(name));
  kiv::StoreBE<uint64_t>(&guid.Bytes[0], first);
  kiv::StoreBE<uint64_t>(&guid.Bytes[8], kiv::Fnv1a64(name, first));
  // The version goes into the high four bits, so 0x5A becomes 0x8A. The next line sets the top two
  // bits to the variant, binary 10, so 0xFF becomes 0xBF.
  guid.Bytes[6] = (guid.Bytes[6] & 0x0F) | 0x80;
  guid.Bytes[8] = (guid.Bytes[8] & 0x3F) | 0x80;
  return guid;
}

// The GUID of each service's interface: the one in the map, or a new one, which is added to it.
std::vector<kiv::TGuid> AssignGuids(const TApiModel& model, kiv::TStrings& map) {
  const auto known = PairsOf<kiv::TTextMap<std::string>>(map);
  std::vector<kiv::TGuid> guids;
  for (const TModelService& service : model.Services()) {
    const std::string name = service.GetServiceInterfaceName();
    // The derived GUID goes in first, and TryParse replaces it if the map has an entry. The unit's
    // base name is part of the hashed text, as in drive.IFilesService, so equal service names in
    // two APIs do not share a GUID.
    kiv::TGuid& guid = guids.emplace_back(GuidOfName(model.Settings.UnitName(name)));
    if (const std::string* text = kiv::FindValue(known, name); text == nullptr) {
      map.Add(kiv::Concat(name, "=", guid.ToString()));
    } else if (!kiv::TGuid::TryParse(*text, guid)) {
      throw ECodeGen(kiv::Format("The UUID map's entry for %s is not a GUID: %s", name, *text));
    }
  }
  return guids;
}

// `unit` writes the text with the sink that it is given.
void WriteUnit(const TGeneratorSettings& settings, std::string_view role,
               const std::function<void(const TUnitSink&)>& unit, trevi::TOutputFiles& files) {
  const std::string fileName = settings.UnitFileName(role);
  settings.Log(etInfo, kiv::Format("Writing unit: %s", fileName));
  files.Add(fileName, unit);
}

}  // namespace

std::unique_ptr<TApiModel> TUnitGenerator::CreateApiData(const TOpenAPI& api) const {
  // The model gets its own copy of Settings but only a reference to api, which must therefore
  // outlive it.
  return std::make_unique<TApiModel>(api, Settings);
}

std::unique_ptr<TApiModel> TUnitGenerator::PrepareApiData(const TOpenAPI& api) const {
  std::unique_ptr<TApiModel> model = CreateApiData(api);
  // Services look up schema types and mapped names, so both must be in place before BuildServices.
  model->RegisterBuiltInTypes();
  model->BuildSchemaTypes(Settings.GenerateServer);
  model->ApplyServiceMap(Settings.ServiceMap);
  model->BuildServices();
  return model;
}

std::unique_ptr<TApiModel> TUnitGenerator::Execute(const TOpenAPI& api) {
  trevi::TOutputFiles files;
  std::unique_ptr<TApiModel> model = Execute(api, files);
  files.Commit();
  return model;
}

std::unique_ptr<TApiModel> TUnitGenerator::Execute(const TOpenAPI& api, trevi::TOutputFiles& files) {
  Settings.CheckBaseOutputFileName();
  std::unique_ptr<TApiModel> model = PrepareApiData(api);
  // A malformed entry raises here, before any unit is added. New entries go to this object's map,
  // not to the copy in the model.
  const std::vector<kiv::TGuid> guids = AssignGuids(*model, Settings.UUIDMap);

  const std::string_view base = kiv::ExtractFileName(Settings.BaseOutputFileName);
  // The names differ when the base had to be changed: "my-api" gives my_api.Dto, not my-api.Dto.
  if (Settings.UnitName(DtoRole) != kiv::Concat(base, ".", DtoRole)) {
    Settings.Log(etWarning, kiv::Format("\"%s\" cannot start a unit's name: the units and their files are "
                                        "called %s",
                                        base, Settings.UnitName("*")));
  }

  // The callbacks below capture locals by reference, so they are valid only until this method
  // returns.
  const TApiModel& units = *model;
  WriteUnit(
      Settings, RuntimeRole, [&](const TUnitSink& write) { RuntimeUnit(Settings, write); }, files);
  WriteUnit(
      Settings, DtoRole, [&](const TUnitSink& write) { DtoUnit(units, write); }, files);
  if (Settings.GenerateClient) {
    WriteUnit(
        Settings, InterfaceRole, [&](const TUnitSink& write) { InterfaceUnit(units, guids, write); }, files);
    WriteUnit(
        Settings, ClientRole, [&](const TUnitSink& write) { ClientUnit(units, write); }, files);
  }
  if (Settings.GenerateServer)
    WriteUnit(
        Settings, ServerRole, [&](const TUnitSink& write) { ServerUnit(units, write); }, files);
  return model;
}

}  // namespace kivcodegen
