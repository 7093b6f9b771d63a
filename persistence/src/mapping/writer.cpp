/*
 * Turns the registered definitions into one indented JSON text. MappingText first sorts the
 * relations by child class, then writes one member of "classes" for each persister, with its
 * fields, indexes and relations nested inside. The many-to-many links follow in an array of their
 * own. Every reference to a class goes through ClassKey, so a relation or link names a class by
 * the same key under which "classes" lists it.
 */
#include "mapping/writer.h"

#include <kiv/json/json.h>
#include <ledra/relations.h>

namespace ledra {
namespace {

// The plain name, unless another registered class has it too.
std::string ClassKey(const TOPRegistry& registry, TClass type) {
  return registry.FindDefsByClassName(type->Name()).size() > 1 ? type->QualifiedName() : type->Name();
}

// Empty and null values both become JSON null, so the text does not tell them apart.
TJsonValue DefaultToJson(const TVariant& value) {
  if (value.IsEmpty() || value.IsNull()) return nullptr;
  if (value.Is<bool>()) return value.As<bool>();
  // Tested before the general integer case, since a value above 9223372036854775807 does not fit
  // the int64_t used there.
  if (value.Is<uint64_t>()) return value.As<uint64_t>();
  if (value.IsInteger()) return value.As<int64_t>();
  if (value.IsString()) return TJsonValue(value.As<std::string>());
  return value.As<double>();
}

TJsonObject FieldToJson(const TOPFieldMap& entry) {
  TJsonArray options;
  // Options are written by name, so the document does not depend on how the enum numbers them.
  for (const TOPFieldOption option : entry.Options())
    options.emplace_back(TypeOf<TOPFieldOption>().EnumName(option));
  return {{"column", entry.FieldName()},    {"options", std::move(options)},
          {"sequence", entry.SequenceName}, {"minSize", entry.MinSize},
          {"maxSize", entry.MaxSize},       {"default", DefaultToJson(entry.DefaultValue)}};
}

TJsonObject IndexToJson(const TOPIndexDef& index) {
  TJsonArray columns;
  // A field list of "Name, City" becomes ["Name", "City"], as the blanks around each part are
  // trimmed.
  for (const std::string_view column : Split(index.Fields, ',')) columns.emplace_back(Trim(column));
  return {{"name", index.Name}, {"fields", std::move(columns)}};
}

TJsonObject RelationToJson(const TOPRegistry& registry, const TOPRelationDef& relation) {
  return {{"parent", ClassKey(registry, relation.ParentClass)},
          {"foreignKey", relation.ForeignKey},
          {"constraint", relation.ConstraintName},
          {"dbCascade", relation.DBCascade},
          {"listProperty", relation.ListProperty}};
}

// The relations are built by the caller and handed over, because a definition does not hold them
// itself.
TJsonObject DefToJson(const TPersisterDef& def, TJsonArray relations) {
  TJsonArray indexes;
  for (const TOPIndexDef& index : def.Indexes) indexes.push_back(IndexToJson(index));
  TJsonObject fields;
  // Members are keyed by property name; the column name is a value inside each one.
  for (const TOPFieldMap& entry : *def.FieldMap())
    AddMember(fields, entry.PropertyName(), FieldToJson(entry));
  return {{"table", def.GetTableName()},
          {"pkConstraint", def.PKConstraint},
          {"indexes", std::move(indexes)},
          {"fields", std::move(fields)},
          {"relations", std::move(relations)}};
}

TJsonObject LinkToJson(const TOPRegistry& registry, const TOPManyToManyDef& link) {
  return {{"classA", ClassKey(registry, link.ClassA)}, {"classB", ClassKey(registry, link.ClassB)},
          {"junctionTable", link.JunctionTable},       {"foreignKeyA", link.ForeignKeyA},
          {"foreignKeyB", link.ForeignKeyB},           {"dbCascade", link.DBCascade},
          {"listPropertyA", link.ListPropertyA},       {"listPropertyB", link.ListPropertyB}};
}

}  // namespace

std::string MappingText(TOPRegistry& registry, const TOPManyToManyRegistry* links) {
  // Grouping once here spares a search through all relations for each class. Within a group the
  // relations keep the order of the registry.
  std::unordered_map<TClass, TJsonArray> relationsByChild;
  for (const TOPRelationDef& relation : registry.RelationRegistry().Relations()) {
    relationsByChild[relation.ChildClass].push_back(RelationToJson(registry, relation));
  }
  TJsonObject classes;
  for (const TPersisterDef& def : registry.Persisters()) {
    // The subscript gives a class that is no one's child an empty array, so its "relations" member
    // is still written.
    AddMember(classes, ClassKey(registry, def.PersistedClass),
              DefToJson(def, std::move(relationsByChild[def.PersistedClass])));
  }

  TJsonObject root{{"version", 1}, {"classes", std::move(classes)}};
  if (links != nullptr && links->DefCount() > 0) {
    // The reference points into root, so no further member should be added to root while the loop
    // below uses it.
    TJsonArray& array = root["manyToMany"].emplace_array();
    for (const TOPManyToManyDef& link : links->Defs()) array.push_back(LinkToJson(registry, link));
  }
  return JsonText(root, {.Indent = 2}) + "\n";
}

}  // namespace ledra
