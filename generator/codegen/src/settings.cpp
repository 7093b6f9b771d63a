/*
 * Fills the generator's settings from an ini section and derives the names of the generated units
 * from the base output name. Values already set act as defaults for loading, and the unit names
 * depend on BaseOutputFileName alone.
 */
#include <kivcodegen/settings.h>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kivcodegen/names.h>
#include <kivcodegen/openapi.h>

namespace kivcodegen {
namespace {

// Pairs each ini key with its member, so that Load handles all switches in one loop.
constexpr std::pair<std::string_view, bool TGeneratorSettings::*> Switches[] = {
    {"GenerateClient", &TGeneratorSettings::GenerateClient},
    {"GenerateServer", &TGeneratorSettings::GenerateServer},
    {"DelphiCode", &TGeneratorSettings::DelphiCode},
    {"UseEnums", &TGeneratorSettings::UseEnums},
    {"AsyncCalls", &TGeneratorSettings::AsyncCalls},
    {"ConvertUTC", &TGeneratorSettings::ConvertUTC},
};

}  // namespace

void TGeneratorSettings::Load(const kiv::TIniFile& ini, std::string_view section) {
  if (section.empty()) section = "CodeGen";
  for (const auto& [key, member] : Switches) this->*member = ini.ReadBool(section, key, this->*member);
  // Any number but 1 means rtmEscape. The current mode is passed as the default by its number, so
  // rtmQualify must have the value 1 to survive a missing key.
  ReservedTypeMode =
      ini.ReadInteger(section, "ReservedTypeMode", ReservedTypeMode) == 1 ? rtmQualify : rtmEscape;
  ServiceNamePrefix = ini.ReadString(section, "ServiceNamePrefix", ServiceNamePrefix);
  ServiceNameSuffix = ini.ReadString(section, "ServiceNameSuffix", ServiceNameSuffix);
}

// Each part between dots becomes an identifier of its own: "out/my-api.unit" with the role "Dto"
// gives my_api.unit_.Dto, as unit is a keyword. Every part has a fresh scope, since parts may
// repeat.
std::string TGeneratorSettings::UnitName(std::string_view role) const {
  std::string name;
  for (const std::string_view part : kiv::Split(kiv::ExtractFileName(BaseOutputFileName), '.'))
    name += TNameScope().Claim(part) + '.';
  return name.append(role);
}

std::string TGeneratorSettings::UnitFileName(std::string_view role) const {
  return kiv::JoinPath(kiv::ExtractFileDir(BaseOutputFileName), UnitName(role) + ".pas");
}

// Rejects a base name that is empty or only dots, as in "out/", which would leave the units with
// nothing but their role.
void TGeneratorSettings::CheckBaseOutputFileName() const {
  if (kiv::ExtractFileName(BaseOutputFileName).find_first_not_of('.') == std::string_view::npos) {
    throw ECodeGen(
        kiv::Format("The output name \"%s\" ends without a name for the units: give one, as in \"%s\"",
                    BaseOutputFileName, kiv::JoinPath(kiv::ExtractFileDir(BaseOutputFileName), "api")));
  }
}

}  // namespace kivcodegen
