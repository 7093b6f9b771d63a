#include "schema/mappedtables.h"

#include <kiv/core/text.h>

namespace ledra {

const TOPFieldMap* TMappedTable::FindField(std::string_view name) const {
  for (const TOPFieldMap* field : Fields) {
    if (SameText(field->FieldName(), name)) return field;
  }
  return nullptr;
}

const TOPIndexDef* TMappedTable::FindIndex(std::string_view name) const {
  for (const TOPIndexDef& index : Indexes) {
    if (SameText(index.Name, name)) return &index;
  }
  return nullptr;
}

TMappedTables::TMappedTables(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                             const TOPManyToManyRegistry& links) {
  for (const TPersisterDef& definition : registry.Persisters()) AddClass(definition);
  for (const TOPRelationDef& relation : relations.Relations()) AddRelation(relation);
  for (const TOPManyToManyDef& link : links.Defs()) {
    const bool isNew = FJunctions.emplace(link.JunctionTable, &link).second;
    if (isNew && Find(link.JunctionTable) == nullptr) Junctions.push_back(&link);
  }
}

void TMappedTables::AddClass(const TPersisterDef& definition) {
  const auto [entry, isNew] = FByName.emplace(definition.GetTableName(), Tables.size());
  if (isNew) Tables.push_back({entry->first});
  FByClass.emplace(definition.PersistedClass, entry->second);

  TMappedTable& table = Tables[entry->second];
  table.Classes.push_back(&definition);
  for (const TOPFieldMap* field : definition.FieldMap()->AsArray()) {
    if (isNew || table.FindField(field->FieldName()) == nullptr) table.Fields.push_back(field);
  }
  for (const TOPIndexDef& index : definition.Indexes) {
    if (isNew || table.FindIndex(index.Name) == nullptr) table.Indexes.push_back(index);
  }
}

void TMappedTables::AddRelation(const TOPRelationDef& relation) {
  if (const size_t* child = FindValue(FByClass, relation.ChildClass)) {
    std::vector<const TOPRelationDef*>& known = Tables[*child].Relations;
    for (const TOPRelationDef* other : known) {
      if (SameText(other->ForeignKey, relation.ForeignKey) &&
          Find(other->ParentClass) == Find(relation.ParentClass)) {
        return;
      }
    }
    known.push_back(&relation);
  }
  Relations.push_back(&relation);
}

const TMappedTable* TMappedTables::Find(std::string_view name) const {
  const size_t* index = FindValue(FByName, name);
  return index == nullptr ? nullptr : &Tables[*index];
}

const TMappedTable* TMappedTables::Find(TClass type) const {
  const size_t* index = FindValue(FByClass, type);
  return index == nullptr ? nullptr : &Tables[*index];
}

const TOPManyToManyDef* TMappedTables::FindJunction(std::string_view name) const {
  const auto* link = FindValue(FJunctions, name);
  return link == nullptr ? nullptr : *link;
}

}  // namespace ledra
