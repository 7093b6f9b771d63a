// The variables of a session: which of them the tables can hold, and the texts of the blobs.

#include <charconv>
#include <optional>
#include <tuple>

#include <kiv/core/format.h>
#include <kiv/core/inifile.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <kiv/json/json.h>
#include <kiv/misc/sqlwebsession.h>

namespace kiv {
namespace {

constexpr std::string_view IniSection = "Data";

// The length in brackets of a column type such as "VARCHAR(100)"; none for one without.
std::optional<size_t> ColumnLength(std::string_view type) {
  const size_t open = type.find('(');
  size_t length = 0;
  if (open == std::string_view::npos) return std::nullopt;
  const auto [end, error] = std::from_chars(type.data() + open + 1, type.data() + type.size(), length);
  if (error != std::errc() || end == type.data() + type.size() || *end != ')') return std::nullopt;
  return length;
}

size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  for (size_t position = 0; position < text.size(); ++count) NextCodePoint(text, position);
  return count;
}

[[noreturn]] void RefuseVariable(std::string_view reason) {
  throw EWebSessionError(Concat("The session variable cannot be stored: ", reason));
}

std::string ToIniText(const TSessionVariables& variables) try {
  TIniFile ini(icMatchCase);
  for (const auto& [name, value] : variables) ini.WriteString(IniSection, name, value);
  return ini.Text();
} catch (const EIniError& error) {
  RefuseVariable(error.what());
}

std::string ToJsonText(const TSessionVariables& variables) {
  TJsonObject object;
  for (const auto& [name, value] : variables) {
    // Other bytes would become U+FFFD, and two names that fell together would make the text unreadable.
    if (!IsValidUtf8(name) || !IsValidUtf8(value)) RefuseVariable("it is not UTF-8");
    object[name] = value;
  }
  return JsonText(object);
}

}  // namespace

// Every engine gets the same answer, before it sees the variable: some would refuse it with an error of
// their own, others would store what reads back otherwise.
void TDBSessionFactory::CheckVariable(std::string_view name, std::string_view value) const {
  for (const std::string_view text : {name, value}) {
    if (!IsValidUtf8(text)) RefuseVariable("it is not UTF-8");
    if (text.find('\0') != std::string_view::npos) RefuseVariable("it holds a NUL character");
  }
  if (StorageType != stKeyValue) {
    DataToString({{std::string(name), std::string(value)}});
    return;
  }
  for (const auto& [text, column, what] : {std::tuple{name, scKey, "name"}, {value, scValue, "value"}}) {
    const std::optional<size_t> length = ColumnLength(GetColumnType(column));
    if (length && CodePointCount(text) > *length)
      RefuseVariable(Format("its %s is longer than %d characters", what, *length));
  }
}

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
