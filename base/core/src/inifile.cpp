#include <kiv/core/inifile.h>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/unicode.h>

namespace kiv {
namespace {

bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && value.starts_with('"') && value.ends_with('"');
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

bool IsWritableName(std::string_view name) { return !HasLineBreak(name) && Trim(name) == name; }

bool IsWritableKey(std::string_view key) {
  return IsWritableName(key) && !key.empty() && !Contains(key, '=') && !Contains("[;", key.front());
}

TIniFile::TEntry ParseEntry(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == line.npos) return {.Key = std::string(line), .HasValue = false};
  std::string_view value = Trim(line.substr(equals + 1));
  if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return {std::string(Trim(line.substr(0, equals))), std::string(value)};
}

std::string EntryLine(const TIniFile::TEntry& entry) {
  if (!entry.HasValue) return entry.Key + "\n";
  const char* quote = IsQuoted(entry.Value) || Trim(entry.Value) != entry.Value ? "\"" : "";
  return Concat(entry.Key, "=", quote, entry.Value, quote, "\n");
}

}  // namespace

TIniFile TIniFile::FromText(std::string_view text, TIniCase nameCase) {
  TIniFile ini(nameCase);
  TSection* section = nullptr;
  for (std::string_view line : SplitLines(WithoutUtf8Bom(text))) {
    line = Trim(line);
    if (line.empty() || line.starts_with(';')) continue;
    if (line.starts_with('[') && line.ends_with(']')) {
      section = &ini.NeedSection(Trim(line.substr(1, line.size() - 2)));
    } else if (section != nullptr) {
      const TEntry& entry = section->Entries.emplace_back(ParseEntry(line));
      section->Index.try_emplace(ini.IndexKey(entry.Key), section->Entries.size() - 1);
    }
  }
  return ini;
}

TIniFile TIniFile::FromFile(std::string_view path, TIniCase nameCase) {
  return FromText(ReadFile(path), nameCase);
}

std::string TIniFile::Text() const {
  std::string text;
  for (const TSection& section : FSections) {
    text += Concat(text.empty() ? "[" : "\n[", section.Name, "]\n");
    for (const TEntry& entry : section.Entries) text += EntryLine(entry);
  }
  return text;
}

std::vector<std::string> TIniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const TSection& section : FSections) names.push_back(section.Name);
  return names;
}

const std::vector<TIniFile::TEntry>& TIniFile::Entries(std::string_view section) const {
  static const std::vector<TEntry> None;
  const TSection* found = FindSection(section);
  return found != nullptr ? found->Entries : None;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
  const TEntry* entry = FindEntry(section, key);
  return entry != nullptr && entry->HasValue ? entry->Value : std::string(fallback);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  return ParseIntOr(ReadString(section, key), fallback);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  const std::string value = LowerCase(ReadString(section, key));
  if (value == "true" || value == "yes" || value == "on") return true;
  if (value == "false" || value == "no" || value == "off") return false;
  return ParseIntOr(value, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Write(section, {std::string(key), std::string(value)});
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteInteger(section, key, value ? 1 : 0);
}

void TIniFile::WriteKey(std::string_view section, std::string_view key) {
  Write(section, {.Key = std::string(key), .HasValue = false});
}

std::string TIniFile::IndexKey(std::string_view name) const {
  return FNameCase == icIgnoreCase ? LowerCase(name) : std::string(name);
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  const size_t* index = FindValue(FIndex, IndexKey(name));
  return index != nullptr ? &FSections[*index] : nullptr;
}

const TIniFile::TEntry* TIniFile::FindEntry(std::string_view section, std::string_view key) const {
  const TSection* found = FindSection(section);
  const size_t* index = found != nullptr ? FindValue(found->Index, IndexKey(key)) : nullptr;
  return index != nullptr ? &found->Entries[*index] : nullptr;
}

TIniFile::TSection& TIniFile::NeedSection(std::string_view name) {
  const auto [place, isNew] = FIndex.try_emplace(IndexKey(name), FSections.size());
  if (isNew) FSections.push_back({.Name = std::string(name)});
  return FSections[place->second];
}

void TIniFile::Write(std::string_view section, TEntry entry) {
  // The value stays out of the messages: it may be a password.
  if (!IsWritableName(section))
    throw EIniError(Format("\"%s\" cannot be the name of an INI section", section));
  if (!IsWritableKey(entry.Key)) throw EIniError(Format("\"%s\" cannot be an INI key", entry.Key));
  if (HasLineBreak(entry.Value))
    throw EIniError(Format("The value of INI key \"%s\" holds a line break", entry.Key));

  TSection& target = NeedSection(section);
  const auto [place, isNew] = target.Index.try_emplace(IndexKey(entry.Key), target.Entries.size());
  if (isNew) target.Entries.emplace_back();
  target.Entries[place->second] = std::move(entry);
}

}  // namespace kiv
