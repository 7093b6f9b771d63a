#include <ledra/connectionlist.h>

namespace ledra {

void TOPConnection::Describe(TType<TOPConnection>& t) {
  t.Property("IsDefault", &TOPConnection::IsDefault, &TOPConnection::SetIsDefault);
}

void TOPConnection::SetIsDefault(bool isDefault) {
  if (isDefault == FIsDefault) return;
  if (const auto* list = dynamic_cast<const TOPConnectionList*>(Collection())) {
    for (size_t i = 0; isDefault && i < list->Count(); ++i) list->GetConnection(i).FIsDefault = false;
  }
  FIsDefault = isDefault;
}

void TOPConnection::Assign(const TPersistent& source) {
  TStoredConnectionDef::Assign(source);
  if (const auto* other = dynamic_cast<const TOPConnection*>(&source)) SetIsDefault(other->FIsDefault);
}

}  // namespace ledra
