/*
 * Records which child class refers to which parent class, and through which foreign key column. A
 * relation is accepted only if both classes have persisters in the associated registry and the
 * child maps that column. The definitions are kept in order of registration, and the searches run
 * over them by parent, by child or by both.
 */
#include <ledra/relations.h>

#include "model/definitions.h"

namespace ledra {
namespace {

// Lets the error messages name a class that may be null.
std::string NameOrNil(TClass type) { return type != nullptr ? type->Name() : "(nil)"; }

}  // namespace

void TOPRelationDef::Assign(const TPersistent& source) { AssignItem(*this, source); }

void TOPRelationRegistry::ClearGlobalRelations() {
  // A relation registry with its own class registry is left alone, as its relations do not depend
  // on the global one.
  if (HasInstance() && !Instance().HasOwnRegistry()) Instance().Clear();
}

TOPRelationDef& TOPRelationRegistry::RegisterRelationship(TClass parent, TClass child,
                                                          std::string_view foreignKey, bool dbCascade,
                                                          std::string_view listProperty) {
  constexpr std::string_view Method = "RegisterRelationship";
  // Null classes are caught here as well, since RegisterPersister never accepts one; the message
  // then shows "(nil)".
  if (Registry().FindPersister(parent) == nullptr)
    RaiseError(Method, SErrRelationParentNotRegistered, NameOrNil(parent));
  const TPersisterDef* childDef = Registry().FindPersister(child);
  if (childDef == nullptr) RaiseError(Method, SErrRelationChildNotRegistered, NameOrNil(child));
  // Direction matters, unlike in a many-to-many link: a relation from A to B does not stand in the
  // way of one from B to A.
  if (IndexOfRelation(parent, child))
    RaiseError(Method, SErrDuplicateRelationship, parent->Name(), child->Name());
  // The key is sought by column name, not property name, so a renamed column must be passed under
  // its new name.
  if (childDef->FieldMap() == nullptr || childDef->FieldMap()->FindByFieldName(foreignKey) == nullptr) {
    RaiseError(Method, SErrRelationForeignKeyNotFound, foreignKey, child->Name());
  }

  if (!FDefs) FDefs = CreateDefs();
  TOPRelationDef& relation = FDefs->Add();
  relation.ParentClass = parent;
  relation.ChildClass = child;
  relation.ForeignKey = foreignKey;
  relation.DBCascade = dbCascade;
  relation.ListProperty = listProperty;
  return relation;
}

void TOPRelationRegistry::Clear() {
  // The collection is emptied but kept, so a reference obtained from Relations stays valid.
  // References to single relations do not.
  if (FDefs) FDefs->Clear();
}

const TOPRelationDefs& TOPRelationRegistry::Relations() const { return ItemsOrNone(FDefs); }

std::optional<size_t> TOPRelationRegistry::IndexOfRelation(TClass parent, TClass child) const {
  return LastIndexWhere(Relations(), [&](const TOPRelationDef& relation) {
    return relation.ParentClass == parent && relation.ChildClass == child;
  });
}

TOPRelationDef* TOPRelationRegistry::FindRelation(TClass parent, TClass child) const {
  // Null if the pair is unknown. TOPRegistry uses this to update a relation in place when it
  // replaces a definition.
  const std::optional<size_t> index = IndexOfRelation(parent, child);
  return index ? &Relations()[*index] : nullptr;
}

// Gives the relations in which the class is the parent, as pointers into the collection; a class
// without children gives an empty array.
TOPRelationDefArray TOPRelationRegistry::FindChildRelations(TClass parent) const {
  return ItemsWhere(Relations(),
                    [&](const TOPRelationDef& relation) { return relation.ParentClass == parent; });
}

TOPRelationDef* TOPRelationRegistry::FindParentRelation(TClass child) const {
  // Searches from the front, so a child with several parents gives the relation registered first.
  // To reach the others, use FindRelation with the parent.
  for (TOPRelationDef& relation : Relations()) {
    if (relation.ChildClass == child) return &relation;
  }
  return nullptr;
}

}  // namespace ledra
