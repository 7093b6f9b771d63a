#include <ledra/audit.h>

#include "manager/members.h"

namespace ledra {

void TOPAuditInfo::SetNumericalID(int64_t id) {
  if (id == FNumericalID) return;
  FNumericalID = id;
  NoteID(ukNumerical, id != 0);
}

void TOPAuditInfo::SetStringID(std::string_view id) {
  if (id == FStringID) return;
  FStringID = id;
  NoteID(ukString, !FStringID.empty());
}

void TOPAuditInfo::SetObjectID(const TObject* user) {
  FObjectKey =
      user != nullptr ? AuditObjectKey(*user, FManager != nullptr ? FManager->Registry() : OPRegistry()) : "";
  FObjectClassName = user != nullptr ? user->ClassName() : "";
  NoteID(ukObject, user != nullptr);
}

void TOPAuditInfo::NoteID(TOPUserIDKind kind, bool isSet) {
  if (isSet || UserIDKind == kind) UserIDKind = isSet ? kind : ukNone;
}

std::string TOPAuditInfo::UserAsText() const {
  if (UserIDKind == ukNumerical) return std::to_string(FNumericalID);
  if (UserIDKind == ukString) return FStringID;
  return UserIDKind == ukObject ? FObjectKey : "";
}

void TOPAuditInfo::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TOPAuditInfo*>(&source);
  if (other == nullptr) return TPersistent::Assign(source);
  UserIDKind = other->UserIDKind;
  TimestampKind = other->TimestampKind;
  FNumericalID = other->FNumericalID;
  FStringID = other->FStringID;
  FObjectKey = other->FObjectKey;
  FObjectClassName = other->FObjectClassName;
}

std::string AuditObjectKey(const TObject& object, const TOPRegistry& registry) {
  if (const auto* own = dynamic_cast<const IOPPrimaryKey*>(&object)) {
    const TUTF8StringArray values = own->GetPrimaryKeyValues(object);
    if (!values.empty()) return values.front();
  } else if (const TPersisterDef* def = registry.FindPersister(ClassOf(object));
             def != nullptr && def->HasKeyFields()) {
    const TOPFieldMap& key = *def->FieldMap()->FindPrimaryKeyField();
    if (HoldsInteger(key)) return std::to_string(key.Member(object).GetOrdinal(object));
    if (HoldsText(key)) return key.Member(object).GetText(object);
  }
  throw ELedra(Format(SErrAuditUserNoPrimaryKey, object.ClassName()));
}

}  // namespace ledra
