// Loading a parent's list of children.

#include <utility>

#include <kiv/core/text.h>

#include "manager/members.h"
#include "manager/operation.h"

namespace ledra {
namespace {

constexpr std::string_view Method = "LoadChildren";

}  // namespace

void TOPManager::LoadChildren(TObject& parent, std::string_view propertyName) {
  const TOPRelationDef& relation = RelationFor(parent, propertyName);
  TObject& list = ChildListOf(parent, propertyName);
  TraceBegin(Method, [&] { return Concat(parent.ClassName(), ", ", propertyName); });
  DoLoadChildren(parent, relation, list);
  TraceEnd(Method);
}

void TOPManager::LoadChildren(TObject& parent, TClass childClass, std::string_view propertyName) {
  RelationTo(parent, childClass);
  TOPManager::LoadChildren(parent, childClass, ChildListOf(parent, propertyName));
}

void TOPManager::LoadChildren(TObject& parent, TClass childClass, TObject& list) {
  const TOPRelationDef& relation = RelationTo(parent, childClass);
  TraceBegin(Method, [&] { return Concat(parent.ClassName(), ", ", childClass->Name()); });
  DoLoadChildren(parent, relation, list);
  TraceEnd(Method);
}

void TOPManager::LoadChildren(TObject& parent, TObject& list) {
  const TOPRelationDefArray relations = RelationRegistry().FindChildRelations(ClassOf(parent));
  if (relations.size() != 1)
    RaiseError(Method, relations.empty() ? SErrLoadChildrenNoRelations : SErrLoadChildrenAmbiguous,
               parent.ClassName());
  TraceBegin(Method, [&] { return parent.ClassName(); });
  DoLoadChildren(parent, *relations.front(), list);
  TraceEnd(Method);
}

void TOPManager::LoadAllChildren(TObject& parent) {
  constexpr std::string_view Operation = "LoadAllChildren";
  const TOPRelationDefArray relations = RelationRegistry().FindChildRelations(ClassOf(parent));
  if (relations.empty()) return;
  TraceBegin(Operation, [&] { return parent.ClassName(); });
  std::vector<std::pair<const TOPRelationDef*, TObject*>> lists;
  for (const TOPRelationDef* relation : relations) {
    TObject* list = FindListProperty(parent, ResolveChildListPropertyName(*relation));
    if (list == nullptr) continue;
    CheckLoadChildren(parent, *relation, *list);
    lists.emplace_back(relation, list);
  }
  RunInTransaction(Operation, [&] {
    for (const auto& [relation, list] : lists) DoLoadChildren(parent, *relation, *list);
  });
  TraceEnd(Operation);
}

const TOPRelationDef& TOPManager::RelationTo(const TObject& parent, TClass childClass) const {
  if (childClass == nullptr) RaiseError(Method, SErrLoadNilClass);
  const TOPRelationDef* relation = RelationRegistry().FindRelation(ClassOf(parent), childClass);
  if (relation == nullptr)
    RaiseError(Method, SErrLoadChildrenRelationNotFound, parent.ClassName(), childClass->Name());
  return *relation;
}

const TOPRelationDef& TOPManager::RelationFor(const TObject& parent, std::string_view propertyName) const {
  const TOPRelationDefArray relations = RelationRegistry().FindChildRelations(ClassOf(parent));
  if (relations.empty()) RaiseError(Method, SErrLoadChildrenNoRelations, parent.ClassName());
  for (const TOPRelationDef* relation : relations) {
    if (SameText(ResolveChildListPropertyName(*relation), propertyName)) return *relation;
  }
  // A sole relation that names no property will do for any that is not a link's.
  if (relations.size() > 1 || !relations.front()->ListProperty.empty())
    RaiseError(Method, SErrLoadChildrenNoMatchingProperty, parent.ClassName(), propertyName);
  if (!LinksOfProperty(ClassOf(parent), propertyName).empty())
    RaiseError(Method, SErrM2MListIsAssociation, propertyName, parent.ClassName());
  return *relations.front();
}

TObject& TOPManager::ChildListOf(const TObject& parent, std::string_view propertyName) const {
  TObject* list = FindListProperty(parent, propertyName);
  if (list == nullptr) RaiseError(Method, SErrLoadChildrenPropertyNotFound, propertyName, parent.ClassName());
  return *list;
}

auto TOPManager::CheckLoadChildren(const TObject& parent, const TOPRelationDef& relation, TObject& list) const
    -> TListLoad {
  KeyEntryOf(DefinitionOf(ClassOf(parent), Method), Method);
  return PrepareListLoad(list, relation.ChildClass, Method);
}

void TOPManager::DoLoadChildren(const TObject& parent, const TOPRelationDef& relation, TObject& list) {
  const TListLoad load = CheckLoadChildren(parent, relation, list);
  if (TParams params; ClearForOwner(load, parent, params)) {
    RunListLoad(load, BuildChildrenSQL(load.Def, relation.ForeignKey), ConnectionFor(relation.ChildClass),
                &params);
  }
}

}  // namespace ledra
