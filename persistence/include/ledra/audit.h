#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <ledra/registry.h>

namespace ledra {

enum TOPTimestampKind : uint8_t { tkLocal, tkUTC };
enum TOPUserIDKind : uint8_t { ukNone, ukNumerical, ukString, ukObject };

// Who goes into the foCreatedBy and foUpdatedBy columns, and which clock into foCreatedAt, foUpdatedAt and
// foSoftDelete.
//
// Setting an id to a new value puts it in force. Setting the one that is in force to 0, empty or null leaves
// none.
class TOPAuditInfo : public TPersistent {
 public:
  // The key of a user object is looked up in the manager's registry, or else in the shared one.
  explicit TOPAuditInfo(const TOPRegistryClient* manager = nullptr) : FManager(manager) {}
  TOPAuditInfo(const TOPAuditInfo&) = delete;
  TOPAuditInfo& operator=(const TOPAuditInfo&) = delete;

  TOPUserIDKind UserIDKind = ukNone;
  TOPTimestampKind TimestampKind = tkLocal;

  int64_t NumericalID() const { return FNumericalID; }
  void SetNumericalID(int64_t id);

  const std::string& StringID() const { return FStringID; }
  void SetStringID(std::string_view id);

  // Keeps the user's key and class name, not the user.
  void SetObjectID(const TObject* user);
  const std::string& ObjectKey() const { return FObjectKey; }
  const std::string& ObjectClassName() const { return FObjectClassName; }

  // The id that is in force; empty for ukNone.
  std::string UserAsText() const;

  void Assign(const TPersistent& source) override;

 private:
  void NoteID(TOPUserIDKind kind, bool isSet);

  const TOPRegistryClient* FManager;
  int64_t FNumericalID = 0;
  std::string FStringID;
  std::string FObjectKey;
  std::string FObjectClassName;
};

// The first value of the object's key. Raises ELedra unless there is one, and it is an integer or text.
std::string AuditObjectKey(const TObject& object, const TOPRegistry& registry);

}  // namespace ledra
