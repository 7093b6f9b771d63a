// The variables of a session as one text.

#include <kiv/core/inifile.h>
#include <kiv/core/unicode.h>
#include <kiv/json/json.h>
#include <kiv/misc/sqlwebsession.h>

namespace kiv {
namespace {

constexpr std::string_view IniSection = "Data";

std::string ToIniText(const TSessionVariables& variables) try {
  TIniFile ini(icMatchCase);
  for (const auto& [name, value] : variables) ini.WriteString(IniSection, name, value);
  return ini.Text();
} catch (const EIniError& error) {
  throw EWebSessionError(Concat("The session variable cannot be stored: ", error.what()));
}

std::string ToJsonText(const TSessionVariables& variables) {
  TJsonObject object;
  for (const auto& [name, value] : variables) {
    // Other bytes would become U+FFFD, and two names that fell together would make the text unreadable.
    if (!IsValidUtf8(name) || !IsValidUtf8(value))
      throw EWebSessionError("The session variable cannot be stored: it is not UTF-8");
    object[name] = value;
  }
  return JsonText(object);
}

}  // namespace

std::string TDBSessionFactory::DataToString(const TSessionVariables& variables) const {
  return StorageType == stIniBlob ? ToIniText(variables) : ToJsonText(variables);
}

TSessionVariables TDBSessionFactory::StringToData(std::string_view text) const {
  TSessionVariables variables;
  if (StorageType == stIniBlob) {
    const TIniFile ini = TIniFile::FromText(text, icMatchCase);
    for (const TIniFile::TEntry& entry : ini.Entries(IniSection)) variables.emplace(entry.Key, entry.Value);
  } else if (const std::optional<TJsonValue> json = ParseJson(Trim(text)); json && json->is_object()) {
    for (const auto& [name, value] : json->get_object()) {
      variables.emplace(name, value.is_string() ? std::string(value.get_string()) : JsonText(value));
    }
  }
  return variables;
}

}  // namespace kiv
