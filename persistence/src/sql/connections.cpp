/*
 * Keeps a list of named database connection settings, applies them to live connections, and saves
 * and loads them as JSON or INI, chosen by the file's extension. Passwords are encrypted on the
 * way out, in a copy or value by value, so saving leaves the list in memory as it was. Loading
 * decrypts them again, which needs the same cipher that was set when they were saved. Lookups by
 * name ignore case and prefer the definition added last.
 */
#include <ledra/connections.h>

#include <kiv/core/files.h>
#include <kiv/core/filestream.h>
#include <kiv/core/text.h>
#include <kiv/db/connector.h>
#include <ledra/json.h>

namespace ledra {
namespace {

std::string NumberedName(int number) { return "Connection" + std::to_string(number); }

bool IsIniName(std::string_view fileName) { return EndsWithText(fileName, ".ini"); }

// All new passwords are computed before the first is stored. If `change` throws for one of them,
// the list keeps its old passwords and is not left half converted.
template <class TChange>
void ChangePasswords(const TCollectionOf<TStoredConnectionDef>& list, TChange change) {
  std::vector<std::string> passwords;
  for (const TStoredConnectionDef& definition : list) passwords.push_back(change(definition.Password));
  for (size_t i = 0; i < passwords.size(); ++i) list[i].Password = std::move(passwords[i]);
}

// An empty list that holds the same class of item as another.
class TSiblingList final : public TStoredConnectionList {
 public:
  // Keeps a reference to the model, which therefore has to outlive this list.
  explicit TSiblingList(const TStoredConnectionList& model) : FModel(model) { SetCipher(&model.GetCipher()); }

  // Items come from the model, so a list that overrides CreateItem gets its own class of item in
  // the copy too.
  std::unique_ptr<TCollectionItem> CreateItem() const override { return FModel.CreateItem(); }

 private:
  const TStoredConnectionList& FModel;
};

}  // namespace

void TStoredConnectionDef::Describe(TType<TStoredConnectionDef>& t) {
  using TSelf = TStoredConnectionDef;
  t.Property("SingleConnection", &TSelf::SingleConnection);
  t.Property("Enabled", &TSelf::Enabled);
  t.Property("ConnectionType", &TSelf::ConnectionType);
  // Described through Name(), so a definition without a name of its own appears under its fallback
  // name.
  t.Property("Name", &TSelf::Name, &TSelf::SetName);
  t.Property("Password", &TSelf::Password);
  t.Property("UserName", &TSelf::UserName);
  t.Property("CharSet", &TSelf::CharSet);
  t.Property("HostName", &TSelf::HostName);
  t.Property("Role", &TSelf::Role);
  t.Property("DatabaseName", &TSelf::DatabaseName);
  t.Property("Params", &TSelf::Params);
  t.Property("Port", &TSelf::Port);
}

// The definition's own name comes first, then that of the linked connection, and last one made
// from the ID, such as "Connection3".
std::string TStoredConnectionDef::Name() const {
  if (!FName.empty()) return FName;
  return FConnection && !FConnection->Name.empty() ? FConnection->Name : NumberedName(ID());
}

void TStoredConnectionDef::ConfigConnection(TDbConnection& connection) const {
  // The assignment below overwrites all settings, the role included. An empty role in the
  // definition is meant to leave the connection's role alone, so that is saved first.
  const std::string role = Role.empty() ? connection.Role : Role;
  static_cast<TDbSettings&>(connection) = *this;
  connection.Role = role;
  // Port is not part of TDbSettings and travels as a parameter. It is set after the assignment,
  // which would otherwise replace it; 0 means that no port is given.
  if (Port != 0) connection.Params.SetValue("Port", std::to_string(Port));
  if (auto* connector = dynamic_cast<TDbConnector*>(&connection)) connector->SetConnectorType(ConnectionType);
}

void TStoredConnectionDef::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TStoredConnectionDef*>(&source);
  // Sources of another class are left to the base class to accept or refuse.
  if (other == nullptr) return TCollectionItem::Assign(source);
  static_cast<TDbSettings&>(*this) = *other;
  Enabled = other->Enabled;
  ConnectionType = other->ConnectionType;
  Port = other->Port;
  // Takes the name that the source shows, not its FName. A source known as "Connection3" by its ID
  // alone passes that name on, whatever the ID of this item.
  FName = other->Name();
}

std::optional<size_t> TStoredConnectionList::IndexOfConnection(std::string_view name) const {
  // Runs from the end, so of several equal names the last is found. The test comes before the
  // decrement takes effect, which lets the unsigned index reach 0 and stop.
  for (size_t i = Count(); i-- > 0;) {
    if (SameText(GetConn(i).Name(), name)) return i;
  }
  return std::nullopt;
}

// The result points to an item of the list, or is null if the name is unknown.
TStoredConnectionDef* TStoredConnectionList::FindConnection(std::string_view name) const {
  const std::optional<size_t> index = IndexOfConnection(name);
  return index ? &GetConn(*index) : nullptr;
}

TStoredConnectionDef& TStoredConnectionList::AddConnection(std::string_view connectionType,
                                                           std::string_view hostName,
                                                           std::string_view databaseName,
                                                           std::string_view userName,
                                                           std::string_view password) {
  TStoredConnectionDef& definition = Add();
  int number = definition.ID();
  while (IndexOfConnection(NumberedName(number))) ++number;
  definition.SetName(NumberedName(number));
  definition.ConnectionType = connectionType;
  definition.HostName = hostName;
  definition.DatabaseName = databaseName;
  definition.UserName = userName;
  definition.Password = password;
  return definition;
}

// Without a cipher set, lists share one TOPNoCipher, so callers need no test for null.
const IOPPasswordCipher& TStoredConnectionList::GetCipher() const {
  static const TOPNoCipher None;
  return FCipher != nullptr ? *FCipher : None;
}

// Works in place and keeps no mark of having run: a second call encrypts the encrypted text again.
void TStoredConnectionList::EncryptPasswords() {
  ChangePasswords(*this, [&](const std::string& password) { return GetCipher().Encrypt(password); });
}

void TStoredConnectionList::DecryptPasswords() {
  ChangePasswords(*this, [&](const std::string& password) { return GetCipher().Decrypt(password); });
}

std::string TStoredConnectionList::ToJson() const {
  const auto serializer = OPSerializer();
  TSiblingList copy(*this);
  // The round trip through the serializer makes a full copy, so that encryption does not touch the
  // passwords of this list, which is const here.
  serializer->Deserialize(serializer->Serialize(this), &copy);
  copy.EncryptPasswords();
  return serializer->Serialize(&copy);
}

void TStoredConnectionList::SaveToStream(TStream& stream) const { stream.WriteText(ToJson()); }

void TStoredConnectionList::LoadFromStream(TStream& stream) {
  OPSerializer()->Deserialize(stream.ReadToEnd(), this);
  DecryptPasswords();
}

void TStoredConnectionList::SaveToFile(std::string_view fileName) const {
  // The text is complete before the file is touched. If encryption fails or a definition does not
  // fit the INI form, the existing file stays as it is.
  const std::string text = IsIniName(fileName) ? ToIni() : ToJson();
  try {
    // The mode lets the owner alone read and write the file, since it holds credentials.
    TFileReplacement file(fileName, 0600);
    file.Stream().WriteText(text);
    file.Commit();
  } catch (const EFileError& error) {
    throw ELedra(Concat(Format(SErrCannotReplaceFile, fileName), ": ", error.what()));
  }
}

void TStoredConnectionList::LoadFromFile(std::string_view fileName) {
  // LoadIni decrypts by itself, so this path must not go through DecryptPasswords as well.
  if (IsIniName(fileName)) return LoadIni(fileName);
  TFileStream stream(fileName);
  LoadFromStream(stream);
}

}  // namespace ledra
