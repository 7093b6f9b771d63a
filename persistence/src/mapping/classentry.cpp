/*
 * Writes one class's mapping entry into its persister definition. Table and constraint names are
 * read straight into the definition. ApplyFields then changes the field map and collects the
 * column renames, which FollowRenames carries over to the existing indexes and foreign keys.
 * Indexes listed in the entry come after that, because MappedColumn must find the final column
 * names.
 */
#include "mapping/classentry.h"

#include <kiv/core/scopeexit.h>

namespace ledra {
namespace {

// From the old name of a column to its new one. They are applied together, so that two columns can swap
// names.
using TRenames = TTextMap<std::string>;

// Each name is looked up once, and the result is not looked up again. With ID to CODE and CODE to
// ID, "ID" gives "CODE" and stays so.
std::string Renamed(std::string_view column, const TRenames& renames) {
  const std::string* renamed = FindValue(renames, column);
  return renamed != nullptr ? *renamed : std::string(column);
}

void FollowRenames(const TRenames& renames, TPersisterDef& def, const TOPRelationRegistry* relations) {
  if (renames.empty()) return;
  for (TOPIndexDef& index : def.Indexes) {
    TUTF8StringArray columns;
    // Splits, trims and rejoins the list: "ID, NAME" with NAME renamed to TITLE becomes
    // "ID,TITLE".
    for (const std::string_view column : Split(index.Fields, ','))
      columns.push_back(Renamed(Trim(column), renames));
    index.Fields = Join(columns, ",");
  }
  if (relations == nullptr) return;
  for (TOPRelationDef& relation : relations->Relations()) {
    // Foreign keys are columns of the child's table, so relations where this class is the parent
    // keep theirs.
    if (relation.ChildClass == def.PersistedClass)
      relation.ForeignKey = Renamed(relation.ForeignKey, renames);
  }
}

std::optional<TOPFieldOptions> ReadOptions(const TMappingNode& field) {
  const auto names = field.Strings("options");
  // An absent key leaves the options as they are, while an empty array gives an empty set, which
  // clears them.
  if (!names) return std::nullopt;
  TOPFieldOptions options;
  for (const std::string_view name : *names) {
    const std::optional<int64_t> option = TypeOf<TOPFieldOption>().EnumValue(name);
    if (!option) field.Raise(SErrMappingUnknownOption, name, field.Context);
    options.Include(static_cast<TOPFieldOption>(*option));
  }
  return options;
}

// Returns whether its "options" make it part of the key.
bool ApplyField(const TMappingNode& field, TOPFieldMap& entry, TRenames& renames) {
  if (std::string column; field.Read("column", column)) {
    // The map's key has to be the old name, so it is taken before SetFieldName replaces it.
    std::string& renamed = renames[entry.FieldName()];
    entry.SetFieldName(column);
    renamed = entry.FieldName();
  }
  const std::optional<TOPFieldOptions> options = ReadOptions(field);
  if (options) entry.SetOptions(*options);
  field.Read("sequence", entry.SequenceName);
  field.Read("minSize", entry.MinSize);
  field.Read("maxSize", entry.MaxSize);
  field.Read("default", entry.DefaultValue);
  return options && options->Contains(foInKey);
}

void ApplyFields(const TMappingNode& fields, TPersisterDef& def, const TOPRelationRegistry* relations) {
  const std::string& className = def.PersistedClass->Name();
  TOPFieldMapList& fieldMap = *def.FieldMap();
  TRenames renames;
  // Runs on every way out, also when a later field raises, so that indexes and foreign keys match
  // the columns renamed up to then.
  const TScopeExit follow([&] { FollowRenames(renames, def, relations); });
  TTextSet named;
  bool namesKey = false;

  for (const auto& member : fields.Members()) {
    const std::string_view property = member.key();
    const TMappingNode field =
        fields.Child(property, member.value(), Format("field \"%s\" of class \"%s\"", property, className));
    field.CheckKeys({"column", "options", "sequence", "minSize", "maxSize", "default", "skip"});
    named.emplace(property);
    TOPFieldMap* entry = fieldMap.FindByPropertyName(property);
    // Skipping a property that has no entry is no error. The other keys of a skipped field are
    // checked by name only.
    if (bool skip = false; field.Read("skip", skip) && skip) {
      if (entry != nullptr) fieldMap.Remove(*entry);
      continue;
    }
    if (entry == nullptr) field.Raise(SErrMappingUnknownProperty, className, property);
    namesKey |= ApplyField(field, *entry, renames);
  }

  // Once one field is given foInKey, the document defines the whole key, and unnamed fields leave
  // it. If only Code is named with foInKey, an Id that was in the key drops out.
  for (TOPFieldMap& entry : fieldMap) {
    if (namesKey && !named.contains(entry.PropertyName()))
      entry.SetOptions(entry.Options() - TOPFieldOptions{foInKey});
  }
}

TOPIndexDef ReadIndex(const TMappingNode& entry, const TJsonValue& value, const TPersisterDef& def) {
  const std::string& className = def.PersistedClass->Name();
  TMappingNode index =
      entry.Element("indexes", value, Format("an index of class \"%s\"", className), {"name", "fields"});
  std::string name = index.RequiredString("name");
  // From here on, errors can name the index.
  index.Context = Format("index \"%s\" of class \"%s\"", name, className);
  const auto fields = index.Strings("fields");
  if (!fields) index.Raise(SErrMappingMissingKey, "fields", index.Context);

  TUTF8StringArray columns;
  for (const std::string_view field : *fields) columns.push_back(MappedColumn(index, def, field));
  return {Join(columns, ","), std::move(name)};
}

}  // namespace

void ApplyClassEntry(const TMappingNode& entry, TPersisterDef& def, const TOPRelationRegistry* relations) {
  entry.CheckKeys({"table", "pkConstraint", "indexes", "fields", "relations"});
  entry.Read("table", def.TableName);
  entry.Read("pkConstraint", def.PKConstraint);
  if (const std::optional<TMappingNode> fields = entry.Object("fields")) ApplyFields(*fields, def, relations);
  if (const TJsonArray* values = entry.Array("indexes")) {
    // The list is built aside, so an error in one index leaves the old ones in place. It then
    // replaces them all, and an empty array removes them.
    TOPIndexDefArray indexes;
    for (const TJsonValue& value : *values) indexes.push_back(ReadIndex(entry, value, def));
    def.Indexes = std::move(indexes);
  }
  entry.Array("relations");  // Only its type is checked here.
}

const std::string& MappedColumn(const TMappingNode& node, const TPersisterDef& def, std::string_view name) {
  const TOPFieldMap* entry = def.FieldMap()->FindByPropertyName(name);
  if (entry == nullptr) entry = def.FieldMap()->FindByFieldName(name);
  if (entry == nullptr) node.Raise(SErrMappingUnknownField, name, node.Context);
  // The reference points into the field map entry, so it follows later renames and ends with the
  // entry.
  return entry->FieldName();
}

}  // namespace ledra
