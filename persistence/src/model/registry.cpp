/*
 * Registers persisters for classes and finds them again by class or by name. RegisterPersister
 * adds a definition, lets the persister fill it, applies the relations it declared and undoes all
 * it added if a step throws. FDefs holds the definitions, while FByClass and FByName are indexes
 * into them that AddDef and RemoveDef must keep in step. Relations live in a separate registry,
 * which may be assigned, global or this registry's own.
 */
#include <ledra/registry.h>

#include <kiv/core/scopeexit.h>
#include <ledra/logging.h>
#include <ledra/relations.h>

#include "model/definitions.h"

namespace ledra {

TOPRegistry::TOPRegistry(TComponent* owner) : TOPBaseComponent(owner) {}

// What is linked to the registry, such as a mapping, hears of its end while it is whole.
TOPRegistry::~TOPRegistry() { BeginDestruction(); }

void TOPRegistry::ClearInstance() {
  const std::lock_guard lock(LedraSingletonLock());
  // The global relations refer to classes registered here, so they are emptied before the instance
  // goes.
  if (HasInstance()) TOPRelationRegistry::ClearGlobalRelations();
  TOPSingleton::ClearInstance();
}

TPersisterDef& TOPRegistry::RegisterPersister(TClass type, TOPPersisterClass persisterClass) {
  const std::lock_guard lock(FLock);
  if (type == nullptr) RaiseError("RegisterClass", SErrNeedClass);
  // Only a definition that came from a mapping may be replaced. It stays in FDefs until the new
  // one is complete, so that it can be put back.
  TPersisterDef* replaced = FindPersister(type);
  if (replaced != nullptr && !replaced->FromMapping)
    RaiseError("RegisterClass", SErrDuplicatePersister, type->Name());

  // Added before it is filled, because RegisterRelationship looks up the child's definition and
  // its foreign key column through this registry.
  TPersisterDef& def = AddDef(type, persisterClass);
  std::vector<TOPRelationDef*> added;
  // Runs if anything below throws. The new relations go first, then the definition, and RemoveDef
  // points the class back to the replaced one if there was one.
  TScopeExit undo([&] {
    for (const TOPRelationDef* relation : added) relation->Collection()->Remove(*relation);
    RemoveDef(def, replaced);
  });
  if (persisterClass != nullptr) {
    for (const TOPDeferredRelation& deferred : BuildMapping(def)) {
      if (TOPRelationDef* relation = ApplyRelation(deferred, type, replaced != nullptr))
        added.push_back(relation);
    }
    if (Listener != nullptr) Listener->ClassRegistered(def);
  }
  // From here on the new definition stands. The old one is removed only now, since the undo above
  // would need it.
  undo.Dismiss();

  if (replaced != nullptr) RemoveDef(*replaced, &def);
  Logger().LogInfo(this, "Registered persister for class \"%s\" with %d fields", type->Name(),
                   def.FieldMap()->Count());
  return def;
}

TPersisterDef& TOPRegistry::AddDef(TClass type, TOPPersisterClass persisterClass) {
  if (!FDefs) FDefs = CreateDefs();
  TPersisterDef& def = FDefs->Add();
  def.PersistedClass = type;
  def.PersisterClass = persisterClass;
  def.SetFieldMap(std::make_unique<TOPFieldMapList>());
  // The class is listed by name only when it is new to FByClass. On a replacement it is already
  // there, and a second entry would make its name look ambiguous.
  if (FByClass.insert_or_assign(type, &def).second) FByName[type->Name()].push_back(type);
  return def;
}

// `successor` is the class's other definition, if it has two.
void TOPRegistry::RemoveDef(TPersisterDef& def, TPersisterDef* successor) {
  const TClass type = def.PersistedClass;
  // The indexes are put right before the item is removed, so that neither leads to a definition
  // that is gone.
  if (successor != nullptr) {
    FByClass[type] = successor;
  } else {
    FByClass.erase(type);
    std::erase(FByName[type->Name()], type);
  }
  FDefs->Remove(def);
}

std::vector<TOPDeferredRelation> TOPRegistry::BuildMapping(TPersisterDef& def) {
  // Must precede PopulateFieldMap, as AddField without options takes these defaults.
  def.FieldMap()->DefaultOptions = {foInSelect, foInInsert, foInUpdate};
  const std::unique_ptr<TOPPersister> persister = def.PersisterClass->Create();
  persister->PopulateFieldMap(def.PersistedClass, *def.FieldMap());
  TOPTableDeclarations declared = persister->Declarations();
  def.Indexes = std::move(declared.Indexes);
  def.PKConstraint = std::move(declared.PKConstraint);
  persister->AfterRegister(def);

  // The listener may rename columns, so each foreign key is followed by way of its property.
  TUTF8StringArray properties;
  for (const TOPDeferredRelation& relation : declared.DeferredRelations) {
    const TOPFieldMap* entry = def.FieldMap()->FindByFieldName(relation.ForeignKey);
    // An empty string is stored for a foreign key with no field, to keep both lists in step by
    // index.
    properties.push_back(entry != nullptr ? entry->PropertyName() : "");
  }
  if (Listener != nullptr) Listener->ClassRegistering(def);
  for (size_t i = 0; i < properties.size(); ++i) {
    const TOPFieldMap* entry = def.FieldMap()->FindByPropertyName(properties[i]);
    // If the listener renames the column of property CustomerID from "CUST_ID" to "customer_id", a
    // foreign key "CUST_ID" becomes "customer_id" here. RegisterRelationship would not find the
    // old name.
    if (entry != nullptr) declared.DeferredRelations[i].ForeignKey = entry->FieldName();
  }

  // Waits for the listener, so that its changes to the fields count. An empty field map is skipped
  // because ResolvePrimaryKey would throw for lack of a key.
  if (!def.FieldMap()->IsEmpty() && !declared.KeyResolved) def.ResolvePrimaryKey();
  return std::move(declared.DeferredRelations);
}

// Returns the relation if it is new.
TOPRelationDef* TOPRegistry::ApplyRelation(const TOPDeferredRelation& deferred, TClass child,
                                           bool replacing) {
  // The parent has to be registered before the child. The child's own definition is already in
  // place, so a class may name itself.
  const TPersisterDef* parent = FindDefByClassName(deferred.ParentClassName);
  if (parent == nullptr)
    RaiseError("RegisterPersister", SErrParentNotRegistered, deferred.ParentClassName, child->Name());

  TOPRelationRegistry& relations = RelationRegistry();
  // An existing relation is reused only when a definition is being replaced. In a first
  // registration, RegisterRelationship refuses the duplicate.
  TOPRelationDef* known = replacing ? relations.FindRelation(parent->PersistedClass, child) : nullptr;
  TOPRelationDef& relation =
      known != nullptr ? *known
                       : relations.RegisterRelationship(parent->PersistedClass, child, deferred.ForeignKey);
  relation.ForeignKey = deferred.ForeignKey;
  relation.DBCascade = deferred.DBCascade;
  relation.ConstraintName = deferred.ConstraintName;
  // Null for a reused relation, so that the caller's undo does not remove one that was there
  // before.
  return known != nullptr ? nullptr : &relation;
}

TPersisterDef* TOPRegistry::FindPersister(TClass type) const {
  const std::lock_guard lock(FLock);
  TPersisterDef* const* def = FindValue(FByClass, type);
  return def != nullptr ? *def : nullptr;
}

std::optional<size_t> TOPRegistry::IndexOfPersister(TClass type) const {
  const std::lock_guard lock(FLock);
  const TPersisterDef* def = FindPersister(type);
  // A definition that was found must be in FDefs, so the collection exists and needs no null test.
  return def != nullptr ? FDefs->IndexOf(*def) : std::nullopt;
}

std::vector<TPersisterDef*> TOPRegistry::FindDefsByClassName(std::string_view name) const {
  const std::lock_guard lock(FLock);
  std::vector<TPersisterDef*> defs;
  // FByName is keyed by plain names. "Sales.TOrder" is looked up as "TOrder", and HasName then
  // filters by the full name. Without a dot, rfind gives npos, which plus one is 0, so the whole
  // name is used.
  if (const TClassArray* namesakes = FindValue(FByName, name.substr(name.rfind('.') + 1))) {
    for (const TClass type : *namesakes) {
      if (type->HasName(name)) defs.push_back(FindPersister(type));
    }
  }
  return defs;
}

TPersisterDef* TOPRegistry::FindDefByClassName(std::string_view name) const {
  const std::vector<TPersisterDef*> defs = FindDefsByClassName(name);
  // Several classes may share a plain name; picking one could tie a relation to the wrong parent,
  // so the caller has to qualify the name.
  if (defs.size() > 1) RaiseError("RegisterPersister", SErrAmbiguousParentClass, name);
  return defs.empty() ? nullptr : defs.front();
}

const TPersisterDefs& TOPRegistry::Persisters() const { return ItemsOrNone(FDefs); }

// An assigned registry comes first, then the global one if this is the global instance. Any other
// registry gets one of its own at first use.
TOPRelationRegistry& TOPRegistry::RelationRegistry() {
  if (FRelations) return static_cast<TOPRelationRegistry&>(*FRelations);
  if (HasInstance() && &Instance() == this) return OPRelationRegistry();
  const std::lock_guard lock(FLock);
  if (!FOwnRelations) {
    FOwnRelations = std::make_unique<TOPRelationRegistry>();
    // Ties the new relations to this registry, so that their parents and children are looked up
    // here.
    FOwnRelations->SetRegistry(this);
  }
  return *FOwnRelations;
}

void TOPRegistry::SetRelationRegistry(TOPRelationRegistry* relations) {
  // Without this test the registry's own relations would be destroyed by the next statement and
  // then linked.
  if (relations != nullptr && relations == FOwnRelations.get()) return;
  FOwnRelations.reset();
  FRelations.Reset(relations);
}

}  // namespace ledra
