// Which classes are stored, and in which tables.
//
//   OPRegistry().RegisterPersister<TOrder, TAttributePersister>();

#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kiv/reflect/reflect.h>
#include <ledra/factory.h>
#include <ledra/fields.h>
#include <ledra/persister.h>

namespace ledra {

class TOPRelationDef;
class TOPRelationRegistry;

// The mapping of one class.
class TPersisterDef : public TCollectionItem {
 public:
  ~TPersisterDef() override;

  // Never null in a definition that a registry has made.
  TOPFieldMapList* FieldMap() const { return FFieldMap.get(); }
  void SetFieldMap(std::unique_ptr<TOPFieldMapList> fieldMap) { FFieldMap = std::move(fieldMap); }

  // TableName, or else the persister's name for the class, or else that of TOPPersister.
  std::string GetTableName() const;

  bool HasKeyFields() const { return FFieldMap && FFieldMap->FindPrimaryKeyField() != nullptr; }

  // Unless an entry has foInKey or the class implements IOPPrimaryKey, gives foInKey to the property "ID" or,
  // for TOrder, "OrderID". Raises ELedraRegistry if there is neither.
  virtual void ResolvePrimaryKey();

  // A factory for the class and its descendants. Register it with this definition as the owner, and it goes
  // when the definition does.
  std::unique_ptr<TObject> RTTIFactory(TClass type, const TOPFactoryContext* context) const;

  // Leaves PKConstraint, Indexes and DefaultConstructor as they are.
  void Assign(const TPersistent& source) override;

  TClass PersistedClass = nullptr;
  TOPPersisterClass PersisterClass = nullptr;  // May stay null.
  TStringList Options;
  std::string TableName;
  std::string PKConstraint;  // Derived where it is empty.
  TOPIndexDefArray Indexes;
  bool KeyByInterface = false;
  bool FromMapping = false;  // A mapping file registered it, so code may register the class again.
  const TConstructor* DefaultConstructor = nullptr;

 private:
  std::unique_ptr<TOPFieldMapList> FFieldMap;
};

using TPersisterDefs = TCollectionOf<TPersisterDef>;

// Hears of each registration that has a persister. An exception fails the registration.
class IOPRegistrationListener {
 public:
  // Before the key is resolved; and after the relations are registered.
  virtual void ClassRegistering(TPersisterDef& def) = 0;
  virtual void ClassRegistered(TPersisterDef& def) = 0;

 protected:
  ~IOPRegistrationListener() = default;
};

// Registering and searching take a lock. The definitions themselves have none, so register at start-up.
class TOPRegistry : public TOPBaseComponent, public TOPSingleton<TOPRegistry, ssRegistries> {
 public:
  explicit TOPRegistry(TComponent* owner = nullptr);
  ~TOPRegistry() override;

  // Also empties the shared relation registry.
  static void ClearInstance();

  // Builds the class's field map, resolves its key and registers the relations that it declares, whose
  // parents must be registered already. After a failure there is neither a new definition nor a new relation.
  TPersisterDef& RegisterPersister(TClass type, TOPPersisterClass persisterClass);

  template <class T, class TPersister>
  TPersisterDef& RegisterPersister() {
    return RegisterPersister(ClassOf<T>(), PersisterClassOf<TPersister>());
  }

  // Of exactly that class.
  TPersisterDef* FindPersister(TClass type) const;
  std::optional<size_t> IndexOfPersister(TClass type) const;

  template <class T>
  TPersisterDef* FindPersister() const {
    return FindPersister(ClassOf<T>());
  }

  // By a plain or qualified class name in any case. FindDefByClassName gives null for none, and raises
  // ELedraRegistry for more than one.
  std::vector<TPersisterDef*> FindDefsByClassName(std::string_view name) const;
  TPersisterDef* FindDefByClassName(std::string_view name) const;

  // In the order of registration.
  const TPersisterDefs& Persisters() const;
  size_t PersisterCount() const { return Persisters().Count(); }

  // The one that was set, for as long as it lives. Otherwise the shared registry uses the shared relation
  // registry, and any other one of its own.
  TOPRelationRegistry& RelationRegistry();
  void SetRelationRegistry(TOPRelationRegistry* relations);

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraRegistry>; }

  IOPRegistrationListener* Listener = nullptr;  // Borrowed.

 protected:
  // Called at the first registration.
  virtual std::unique_ptr<TPersisterDefs> CreateDefs() const { return std::make_unique<TPersisterDefs>(); }

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrRegistryCreated); }

  TPersisterDef& AddDef(TClass type, TOPPersisterClass persisterClass);
  void RemoveDef(TPersisterDef& def, TPersisterDef* successor);
  std::vector<TOPDeferredRelation> BuildMapping(TPersisterDef& def);
  TOPRelationDef* ApplyRelation(const TOPDeferredRelation& deferred, TClass child, bool replacing);

  mutable std::recursive_mutex FLock;
  std::unique_ptr<TPersisterDefs> FDefs;
  std::unordered_map<TClass, TPersisterDef*> FByClass;
  TTextMap<TClassArray> FByName;
  TComponentLink<TComponent> FRelations;
  std::unique_ptr<TOPRelationRegistry> FOwnRelations;
};

inline TOPRegistry& OPRegistry() { return TOPRegistry::Instance(); }

// A component that works on a registry of persisters.
class TOPRegistryClient : public TOPBaseComponent {
 public:
  using TOPBaseComponent::TOPBaseComponent;

  // The one that was set, for as long as it lives; otherwise the shared one.
  TOPRegistry& Registry() const { return FRegistry ? *FRegistry : OPRegistry(); }
  void SetRegistry(TOPRegistry* registry) { FRegistry.Reset(registry); }
  bool HasOwnRegistry() const { return static_cast<bool>(FRegistry); }

 private:
  TComponentLink<TOPRegistry> FRegistry;
};

}  // namespace ledra
