// Named connection settings, and the files that hold them. For one thread at a time.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <kiv/core/collection.h>
#include <kiv/core/stream.h>
#include <kiv/db/connection.h>
#include <kiv/reflect/reflect.h>
#include <ledra/types.h>

namespace ledra {

// The password is in the clear here; only a file holds what the list's cipher makes of it.
class TStoredConnectionDef : public TReflect<TStoredConnectionDef, TCollectionItem>, public TDbSettings {
 public:
  static void Describe(TType<TStoredConnectionDef>& t);

  bool Enabled = true;
  std::string ConnectionType;  // For a TDbConnector.
  uint16_t Port = 0;           // 0 means none.

  // The name that was set, or else that of the connection, or else "Connection" and the item's ID.
  std::string Name() const;
  void SetName(std::string_view name) { FName = name; }
  std::string GetDisplayName() const override { return Name(); }
  void SetDisplayName(std::string_view name) override { SetName(name); }

  // A live connection. It is borrowed, forgotten when it is destroyed, and never saved or assigned.
  TDbConnection* SingleConnection() const { return FConnection.Get(); }
  void SetSingleConnection(TDbConnection* connection) { FConnection.Reset(connection); }

  // Gives a connection these settings, without opening it. It keeps its own role if there is none here.
  virtual void ConfigConnection(TDbConnection& connection) const;

  void Assign(const TPersistent& source) override;

 private:
  std::string FName;
  TComponentLink<TDbConnection> FConnection;
};

// A descendant overrides CreateItem to hold descendants of the definition.
class TStoredConnectionList : public TCollectionOf<TStoredConnectionDef> {
 public:
  TStoredConnectionDef& GetConn(size_t index) const { return (*this)[index]; }
  void SetConn(size_t index, const TStoredConnectionDef& settings) { GetConn(index).Assign(settings); }

  // The last definition of that name, ignoring case.
  std::optional<size_t> IndexOfConnection(std::string_view name) const;
  TStoredConnectionDef* FindConnection(std::string_view name) const;

  // Appends a definition under an unused name: "Connection1", "Connection2" and so on.
  TStoredConnectionDef& AddConnection(std::string_view connectionType, std::string_view hostName,
                                      std::string_view databaseName, std::string_view userName,
                                      std::string_view password);

  // The cipher is borrowed. Without one, PASSWORDS ARE SAVED IN THE CLEAR.
  const IOPPasswordCipher& GetCipher() const;
  void SetCipher(const IOPPasswordCipher* cipher) { FCipher = cipher; }

  // These change every password in memory, or none if the cipher raises. Saving and loading need neither.
  void EncryptPasswords();
  void DecryptPasswords();

  // A name that ends in ".ini" means INI, and any other JSON. The file is replaced whole or not at all; it
  // keeps its owner and permissions, and a symbolic link to it stays. A new one is for its owner only.
  //
  // Raises ELedra for what INI could not give back: a name that occurs twice or ends in ".Params", a
  // parameter that occurs twice, or a line break.
  void SaveToFile(std::string_view fileName) const;

  // Replaces the definitions. Raises EFileError if the file cannot be read.
  void LoadFromFile(std::string_view fileName);

  // JSON, from the stream's position.
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream);

 private:
  std::string ToJson() const;
  std::string ToIni() const;
  void LoadIni(std::string_view fileName);

  const IOPPasswordCipher* FCipher = nullptr;
};

}  // namespace ledra
