/*
 * Holds what is known of one persisted class and derives what was not stated. The table name falls
 * back from the explicit name to the persister class and then to the class name, and the primary
 * key from marked fields to an interface and then to naming rules. The definition also creates
 * instances, and withdraws its factory when it is destroyed.
 */
#include <ledra/registry.h>

namespace ledra {

std::string TOPPersister::GetTableName(TClass type) {
  // "TCustomer" gives "Customer", while "Order" stays as it is. A class named just "T" gives an
  // empty string.
  return type->Name().substr(StartsWithText(type->Name(), "T") ? 1 : 0);
}

TPersisterDef::~TPersisterDef() {
  // The factory may already be gone at shutdown, hence the test. Passing this as owner leaves a
  // factory registered by another definition alone.
  if (TOPClassFactory::HasInstance()) OPFactory().UnregisterFactory(PersistedClass, this);
}

std::string TPersisterDef::GetTableName() const {
  if (!TableName.empty() || PersistedClass == nullptr) return TableName;
  std::string name = PersisterClass != nullptr ? PersisterClass->GetTableName(PersistedClass) : "";
  return name.empty() ? TOPPersister::GetTableName(PersistedClass) : name;
}

void TPersisterDef::ResolvePrimaryKey() {
  const auto raiseNoKey = [&](std::string_view className, std::string_view baseName) {
    LedraRaiseError<ELedraRegistry>(ClassName(), "ResolvePrimaryKey", SErrNoPrimaryKey, className, baseName);
  };
  if (!FFieldMap) raiseNoKey("(no field map)", "");
  // Marked key fields take precedence; the interface counts only if there are none.
  KeyByInterface =
      !HasKeyFields() && PersistedClass != nullptr && PersistedClass->Implements<IOPPrimaryKey>();
  if (HasKeyFields() || KeyByInterface) return;

  if (TOPFieldMap* id = FFieldMap->FindByPropertyName("ID")) return id->AddOptions({foInKey});
  if (PersistedClass == nullptr) return raiseNoKey("(unknown)", "");
  const std::string& name = PersistedClass->Name();
  // A one-letter name is kept whole, as stripping "T" would leave nothing. For TCustomer the
  // property sought below is "CustomerID".
  const std::string baseName = name.size() > 1 ? TOPPersister::GetTableName(PersistedClass) : name;
  if (TOPFieldMap* id = FFieldMap->FindByPropertyName(baseName + "ID")) return id->AddOptions({foInKey});
  raiseNoKey(name, baseName);
}

std::unique_ptr<TObject> TPersisterDef::RTTIFactory(TClass type, const TOPFactoryContext* context) const {
  // For any other class, such as a descendant, DefaultConstructor would build the wrong type, so
  // that class's own constructor is looked up.
  if (type != PersistedClass) return ExtRTTIConstructorFactory(type, context);
  return DefaultConstructor != nullptr ? DefaultConstructor->Create() : LedraCreateDefault(type, context);
}

void TPersisterDef::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TPersisterDef*>(&source);
  if (other == nullptr) return TCollectionItem::Assign(source);
  Options = other->Options;
  PersistedClass = other->PersistedClass;
  PersisterClass = other->PersisterClass;
  TableName = other->TableName;
  KeyByInterface = other->KeyByInterface;
  FromMapping = other->FromMapping;
  // A source without a field map takes this one's away too. Otherwise an existing map is filled
  // again, not replaced, so pointers to it stay valid.
  if (!other->FFieldMap) return FFieldMap.reset();
  if (!FFieldMap) FFieldMap = std::make_unique<TOPFieldMapList>();
  FFieldMap->DefaultOptions = other->FFieldMap->DefaultOptions;
  FFieldMap->Assign(*other->FFieldMap);
}

}  // namespace ledra
