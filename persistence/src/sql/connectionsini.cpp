// The INI form of connection definitions: a section for each, and one more, "<name>.Params", for its
// parameters.

#include <kiv/core/inifile.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <ledra/connections.h>

namespace ledra {
namespace {

// Reserved for parameter sections: WriteDefinition refuses a connection whose name ends in it, and
// LoadIni passes over such sections.
constexpr std::string_view ParamsSuffix = ".Params";

void WriteParams(TIniFile& ini, const std::string& section, const TStrings& params) {
  for (const std::string_view line : params) {
    if (line.empty()) continue;
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c". Without one,
    // the whole line is the key.
    const size_t equals = line.find('=');
    const std::string_view key = line.substr(0, equals);
    // A section holds one value for a key, whereas the list of parameters may repeat it; writing
    // both would lose one.
    if (ini.HasKey(section, key)) throw EIniError(Format("The parameter \"%s\" occurs twice", key));
    if (equals == line.npos) {
      // Written without '=', so that ReadParams can tell "key" from "key=" and restore the line as
      // it was.
      ini.WriteKey(section, key);
    } else {
      ini.WriteString(section, key, line.substr(equals + 1));
    }
  }
}

// Expects the password already encrypted. The keys have to agree with those in ReadDefinition, and
// some differ from the property names, such as "Host" for HostName.
void WriteDefinition(TIniFile& ini, const TStoredConnectionDef& definition, std::string_view password) {
  const std::string name = definition.Name();
  // The list itself accepts equal names, but in a file the two definitions would run together in
  // one section.
  if (ini.HasSection(name)) throw EIniError("Another connection has the same name");
  // Such a section would be skipped on loading, and the connection would vanish.
  if (EndsWithText(name, ParamsSuffix)) throw EIniError("The name is that of a parameter section");
  ini.WriteString(name, "Host", definition.HostName);
  ini.WriteString(name, "DatabaseName", definition.DatabaseName);
  ini.WriteString(name, "UserName", definition.UserName);
  ini.WriteString(name, "Password", password);
  ini.WriteInteger(name, "Port", definition.Port);
  ini.WriteString(name, "Charset", definition.CharSet);
  ini.WriteString(name, "Role", definition.Role);
  ini.WriteString(name, "ConnectionType", definition.ConnectionType);
  ini.WriteBool(name, "Enabled", definition.Enabled);
  WriteParams(ini, Concat(name, ParamsSuffix), definition.Params);
}

void ReadParams(const TIniFile& ini, const std::string& name, TStrings& params) {
  // If the parameter section exists, it alone counts and the "Params" key is not looked at.
  if (const std::string section = Concat(name, ParamsSuffix); ini.HasSection(section)) {
    for (const TIniFile::TEntry& entry : ini.Entries(section)) {
      params.Add(entry.HasValue ? Concat(entry.Key, "=", entry.Value) : entry.Key);
    }
    return;
  }
  // The definition's own section may list those of its keys that are parameters.
  const std::string keys = ini.ReadString(name, "Params");
  // The pieces are views of `keys`, which is why that is a named variable. With "Params=Timeout,
  // Pool", Timeout=30 and Pool=5 in the section, the result is "Timeout=30" and "Pool=5".
  for (std::string_view key : Split(keys, ',')) {
    key = Trim(key);
    if (!key.empty()) params.Add(Concat(key, "=", ini.ReadString(name, key)));
  }
}

void ReadDefinition(const TIniFile& ini, const std::string& name, TStoredConnectionDef& definition) {
  definition.SetName(name);
  definition.HostName = ini.ReadString(name, "Host");
  definition.DatabaseName = ini.ReadString(name, "DatabaseName");
  definition.UserName = ini.ReadString(name, "UserName");
  definition.Password = ini.ReadString(name, "Password");
  definition.CharSet = ini.ReadString(name, "Charset");
  definition.Role = ini.ReadString(name, "Role");
  definition.ConnectionType = ini.ReadString(name, "ConnectionType");
  // A section that does not mention Enabled describes an enabled connection.
  definition.Enabled = ini.ReadBool(name, "Enabled", true);
  const std::string port = ini.ReadString(name, "Port");
  // A missing or empty port leaves the definition's value alone. Text that is no number is an
  // error, not a silent 0.
  if (!port.empty() && !TryParseInt(port, definition.Port)) {
    throw ELedra(Format(SErrConnectionPort, port, name));
  }
  ReadParams(ini, name, definition.Params);
}

}  // namespace

std::string TStoredConnectionList::ToIni() const {
  TIniFile ini;
  for (const TStoredConnectionDef& definition : *this) {
    try {
      WriteDefinition(ini, definition, GetCipher().Encrypt(definition.Password));
    } catch (const EIniError& error) {
      // The checks in WriteDefinition and WriteParams do not all say which connection is at fault,
      // so its name is added here. One unsuitable definition makes the whole conversion fail.
      throw ELedra(Format(SErrConnectionNotForIni, definition.Name(), error.what()));
    }
  }
  return ini.Text();
}

// Definitions are read and decrypted into `loaded` first. A wrong port or a password that cannot
// be decrypted throws before Clear(), and the list keeps its former content.
void TStoredConnectionList::LoadIni(std::string_view fileName) {
  const TIniFile ini = TIniFile::FromFile(fileName);
  std::vector<std::unique_ptr<TCollectionItem>> loaded;
  for (const std::string& name : ini.SectionNames()) {
    if (EndsWithText(name, ParamsSuffix)) continue;
    // The cast relies on CreateItem() making a TStoredConnectionDef or a class derived from it.
    auto& definition = static_cast<TStoredConnectionDef&>(*loaded.emplace_back(CreateItem()));
    ReadDefinition(ini, name, definition);
    definition.Password = GetCipher().Decrypt(definition.Password);
  }
  Clear();
  for (auto& item : loaded) AddItem(std::move(item));
}

}  // namespace ledra
