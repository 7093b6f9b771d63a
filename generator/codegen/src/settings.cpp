#include <kivcodegen/settings.h>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kivcodegen/names.h>

namespace kivcodegen {
namespace {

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
  ReservedTypeMode =
      ini.ReadInteger(section, "ReservedTypeMode", ReservedTypeMode) == 1 ? rtmQualify : rtmEscape;
  ServiceNamePrefix = ini.ReadString(section, "ServiceNamePrefix", ServiceNamePrefix);
  ServiceNameSuffix = ini.ReadString(section, "ServiceNameSuffix", ServiceNameSuffix);
}

std::string TGeneratorSettings::UnitName(std::string_view role) const {
  const std::string_view base = kiv::ExtractFileName(BaseOutputFileName);
  std::string name;
  for (const std::string_view part : kiv::Split(base.empty() ? "_" : base, '.'))
    name += TNameScope().Claim(part) + '.';
  return name.append(role);
}

}  // namespace kivcodegen
