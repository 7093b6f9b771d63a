/*
 * Finds what has to change in a database so that it fits the mapped classes. The mapped tables are
 * held against the tables read from the database, once from each side: what only the mapping has
 * is to be added, what only the database has is to be dropped. Differences are gathered by kind
 * while the comparison runs and are joined at the end in an order in which they can be carried
 * out. Mapped names are turned into physical ones before they are compared, while the items mostly
 * carry the mapped names.
 */
#include <algorithm>
#include <set>

#include <kiv/core/text.h>
#include <ledra/ddl.h>
#include <ledra/schema.h>

#include "schema/mappedtables.h"

namespace ledra {
namespace {

// Tables and columns are added before the indexes and foreign keys that may need them, and foreign
// keys and indexes are dropped before the columns and tables they hang on. Every kind has to be
// listed once: one left out would never reach the result, and the array FFound takes its size from
// this list.
constexpr TSchemaDiffKind ExecutionOrder[] = {
    sdkAddTable,        sdkAddJunctionTable,    sdkDropForeignKey, sdkAddColumn,
    sdkAlterColumnType, sdkAlterColumnNullable, sdkAddIndex,       sdkAddForeignKey,
    sdkDropIndex,       sdkDropColumn,          sdkDropTable,
};

bool HoldsName(std::span<const std::string> names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& other) { return SameText(other, name); });
}

// Sweeps over the tables again and again, taking each that none of the rest refers to. Those on a cycle come
// last.
std::vector<const TOPTableInfo*> InDropOrder(const std::vector<const TOPTableInfo*>& tables) {
  TTextMap<size_t> indexes;
  for (size_t i = 0; i < tables.size(); ++i) indexes.emplace(tables[i]->Name, i);
  std::vector<std::vector<size_t>> parents(tables.size());
  std::vector<size_t> referrers(tables.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    for (const TOPFKInfo& key : tables[i]->ForeignKeys) {
      const size_t* parent = FindValue(indexes, key.RefTable);
      // A parent outside the list is not being dropped, so it does not matter here. A table that
      // refers to itself would otherwise never get down to zero referrers.
      if (parent == nullptr || *parent == i) continue;
      parents[i].push_back(*parent);
      // Two entries for the same parent count twice here and are taken off twice below, so they
      // need no special care.
      ++referrers[*parent];
    }
  }
  std::set<size_t> ready;
  for (size_t i = 0; i < tables.size(); ++i) {
    if (referrers[i] == 0) ready.insert(i);
  }
  std::vector<const TOPTableInfo*> order;
  // Goes on from the last index taken and wraps round to the lowest. With orders (0), customers
  // (1) and lines (2), where lines refers to orders and orders to customers, only 2 is ready at
  // first. Taking it frees 0, which in turn frees 1, so the order is lines, orders, customers.
  for (size_t at = 0; !ready.empty(); ready.erase(at)) {
    const auto next = ready.lower_bound(at);
    at = next != ready.end() ? *next : *ready.begin();
    order.push_back(tables[at]);
    for (const size_t parent : parents[at]) {
      if (--referrers[parent] == 0) ready.insert(parent);
    }
  }
  // Besides the tables on a cycle, this takes those that a cycle refers to, as their count never
  // reached zero either. They keep the order they came in.
  for (size_t i = 0; i < tables.size(); ++i) {
    if (referrers[i] > 0) order.push_back(tables[i]);
  }
  return order;
}

class TComparison {
 public:
  TComparison(const TMappedTables& mapping, const TOPSchemaInfo& schema, const TOPDDLBuilder* builder)
      : FMapping(mapping), FSchema(schema), FBuilder(builder) {
    // Holds pointers into the schema, which has to outlive the comparison.
    for (const TOPTableInfo& table : schema.Tables) FActual.emplace(table.Name, &table);
  }

  // Moves the items out, so it can be called only on an object that is about to go. Within a kind,
  // the order of finding is kept, on which the order of dropped tables relies.
  TOPSchemaDiffArray Run(std::span<const std::string> ignoredTables) && {
    for (const TMappedTable& table : FMapping.Tables) CompareTable(table);
    for (const TOPManyToManyDef* link : FMapping.Junctions) {
      if (Actual(link->JunctionTable) == nullptr) Add({sdkAddJunctionTable, link->JunctionTable});
    }
    for (const TOPRelationDef* relation : FMapping.Relations) FindMissingForeignKey(*relation);
    FindUnmappedTables(ignoredTables);

    TOPSchemaDiffArray ordered;
    for (const TSchemaDiffKind kind : ExecutionOrder) {
      std::move(FFound[kind].begin(), FFound[kind].end(), std::back_inserter(ordered));
    }
    return ordered;
  }

 private:
  void Add(TOPSchemaDiffItem item) { FFound[item.Kind].push_back(std::move(item)); }

  std::string Physical(std::string_view name, TIdentifierType type = itField) const {
    return FBuilder == nullptr || name.empty() ? std::string(name) : FBuilder->PhysicalIdentifier(name, type);
  }

  const TOPTableInfo* Actual(std::string_view table) const {
    const auto* found = FindValue(FActual, Physical(table, itTable));
    return found == nullptr ? nullptr : *found;
  }

  void CompareTable(const TMappedTable& table) {
    const TOPTableInfo* actual = Actual(table.Name);
    if (actual == nullptr) {
      Add({sdkAddTable, table.Name});
      // A new table's columns need no items of their own, but its indexes do. Its foreign keys
      // follow from FindMissingForeignKey, which finds no actual table.
      for (const TOPIndexDef& index : table.Indexes) Add({sdkAddIndex, table.Name, "", index.Name});
      return;
    }
    CompareColumns(table, *actual);
    CompareIndexes(table, *actual);
    // The keys of a junction table may belong to the link and not to a relation, so they are not
    // taken for unmapped ones.
    if (FMapping.FindJunction(table.Name) == nullptr) FindUnmappedForeignKeys(table, *actual);
  }

  void CompareColumns(const TMappedTable& table, const TOPTableInfo& actual) {
    TTextMap<const TOPColumnInfo*> columns;
    for (const TOPColumnInfo& column : actual.Columns) columns.emplace(column.Name, &column);
    TTextSet mapped;
    for (const TOPFieldMap* field : table.Fields) {
      const std::string& name = *mapped.insert(Physical(field->FieldName())).first;
      if (const auto* column = FindValue(columns, name)) {
        CompareType(table, *field, **column);
        // A key column counts as NOT NULL even if the catalog calls it nullable, as SQLite does
        // for a key declared without NOT NULL.
        CompareNullability(table, *field, !(*column)->IsNullable || HoldsName(actual.PrimaryKey, name));
      } else {
        Add({sdkAddColumn, table.Name, field->FieldName()});
      }
    }
    for (const TOPColumnInfo& column : actual.Columns) {
      if (!mapped.contains(column.Name)) Add({sdkDropColumn, table.Name, column.Name});
    }
  }

  void CompareType(const TMappedTable& table, const TOPFieldMap& field, const TOPColumnInfo& column) {
    if (FBuilder == nullptr) return;
    // SQLite's generated key is INTEGER whatever its width.
    if (FBuilder->SQLDialect() == dSQLite && field.Options().ContainsAll({foInKey, foAutoInc})) return;
    const std::string expected = ExtractBaseType(FBuilder->GetPropertyDefSQL(table.Name, field));
    if (ColumnTypeMatches(expected, column)) return;
    Add({sdkAlterColumnType, table.Name, field.FieldName(),
         Concat("expected=", expected, " actual=", Trim(column.DataType)),
         IsNarrowingTypeChange(expected, column)});
  }

  void CompareNullability(const TMappedTable& table, const TOPFieldMap& field, bool isNotNull) {
    if (IsNotNullField(field) == isNotNull) return;
    // The text is the state wanted, not the one found: a column that is NOT NULL now gets "NULL".
    Add({sdkAlterColumnNullable, table.Name, field.FieldName(), isNotNull ? "NULL" : "NOT NULL"});
  }

  void CompareIndexes(const TMappedTable& table, const TOPTableInfo& actual) {
    TTextSet present;
    for (const TOPIndexInfo& index : actual.Indexes) present.insert(index.Name);
    TTextSet mapped;
    for (const TOPIndexDef& index : table.Indexes) {
      const std::string& name = *mapped.insert(Physical(index.Name)).first;
      // Indexes are matched by name alone, so other columns under the same name give no item.
      if (!present.contains(name)) Add({sdkAddIndex, table.Name, "", index.Name});
    }
    for (const TOPIndexInfo& index : actual.Indexes) {
      // SQLite makes these itself for constraints and does not let them be dropped.
      if (mapped.contains(index.Name) || ContainsText(index.Name, "sqlite_autoindex_")) continue;
      if (BacksPrimaryKey(table, actual, index) || BacksUniqueColumn(table, index)) continue;
      Add({sdkDropIndex, table.Name, "", index.Name});
    }
  }

  // Tells by name, with "_pkey" as PostgreSQL's own ending and "RDB$PRIMARY" as Firebird's own
  // beginning, or else by the columns, whose order does not matter.
  bool BacksPrimaryKey(const TMappedTable& table, const TOPTableInfo& actual,
                       const TOPIndexInfo& index) const {
    std::vector<std::string> names = {Physical(table.Name, itTable) + "_pkey"};
    if (FBuilder != nullptr) names.push_back(Physical(table.Name + FBuilder->PKSuffix));
    for (const TPersisterDef* definition : table.Classes) names.push_back(Physical(definition->PKConstraint));
    if (HoldsName(names, index.Name) || StartsWithText(index.Name, "RDB$PRIMARY")) return true;
    // Without the first test, an index with no columns would pass for the key of a table that has
    // none.
    return !index.Columns.empty() && index.Columns.size() == actual.PrimaryKey.size() &&
           std::all_of(index.Columns.begin(), index.Columns.end(),
                       [&](const std::string& column) { return HoldsName(actual.PrimaryKey, column); });
  }

  bool BacksUniqueColumn(const TMappedTable& table, const TOPIndexInfo& index) const {
    if (!index.IsUnique || index.Columns.size() != 1) return false;
    for (const TPersisterDef* definition : table.Classes) {
      for (const TOPFieldMap* field : definition->FieldMap()->AsArray()) {
        if (field->Has(foUnique) && HoldsName(index.Columns, Physical(field->FieldName()))) return true;
      }
    }
    return false;
  }

  bool Matches(const TOPFKInfo& key, const TOPRelationDef& relation) const {
    if (!SameText(key.ColumnName, Physical(relation.ForeignKey))) return false;
    // An empty name is no match, or it would equal that of any key without a name. The parent
    // table then decides, which also serves keys whose names were made up on reading.
    if (!relation.ConstraintName.empty() && SameText(key.ConstraintName, Physical(relation.ConstraintName)))
      return true;
    const TMappedTable* parent = FMapping.Find(relation.ParentClass);
    return parent != nullptr && SameText(key.RefTable, Physical(parent->Name, itTable));
  }

  void FindMissingForeignKey(const TOPRelationDef& relation) {
    const TMappedTable* parent = FMapping.Find(relation.ParentClass);
    const TMappedTable* child = FMapping.Find(relation.ChildClass);
    // A relation with a class that has no mapped table cannot be compared and is passed over.
    if (parent == nullptr || child == nullptr) return;
    const TOPTableInfo* actual = Actual(child->Name);
    const auto matches = [&](const TOPFKInfo& key) { return Matches(key, relation); };
    if (actual == nullptr || std::none_of(actual->ForeignKeys.begin(), actual->ForeignKeys.end(), matches)) {
      Add({sdkAddForeignKey, child->Name, relation.ForeignKey, "parent=" + parent->Name});
    }
  }

  void FindUnmappedForeignKeys(const TMappedTable& table, const TOPTableInfo& actual) {
    TStringSet dropped;  // A key of several columns has an entry for each, but can be dropped only once.
    for (const TOPFKInfo& key : actual.ForeignKeys) {
      const auto matches = [&](const TOPRelationDef* relation) { return Matches(key, *relation); };
      if (std::any_of(table.Relations.begin(), table.Relations.end(), matches)) continue;
      if (dropped.insert(key.ConstraintName).second) {
        Add({sdkDropForeignKey, table.Name, key.ColumnName, key.ConstraintName});
      }
    }
  }

  void FindUnmappedTables(std::span<const std::string> ignoredTables) {
    TTextSet kept(ignoredTables.begin(), ignoredTables.end());
    // An ignored table may be given by its mapped or its physical name, so both are kept.
    for (const std::string& name : ignoredTables) kept.insert(Physical(name, itTable));
    for (const TMappedTable& table : FMapping.Tables) kept.insert(Physical(table.Name, itTable));
    for (const TOPManyToManyDef* link : FMapping.Junctions)
      kept.insert(Physical(link->JunctionTable, itTable));
    std::vector<const TOPTableInfo*> unmapped;
    for (const TOPTableInfo& table : FSchema.Tables) {
      if (!kept.contains(table.Name) && !StartsWithText(table.Name, "_ledra_")) unmapped.push_back(&table);
    }
    for (const TOPTableInfo* table : InDropOrder(unmapped)) Add({sdkDropTable, table->Name});
  }

  const TMappedTables& FMapping;
  const TOPSchemaInfo& FSchema;
  const TOPDDLBuilder* FBuilder;
  TTextMap<const TOPTableInfo*> FActual;
  // The kind itself is the index, so its values have to stay below the number of kinds listed in
  // ExecutionOrder.
  TOPSchemaDiffArray FFound[std::size(ExecutionOrder)];  // By kind.
};

}  // namespace

// The builder may be null: names are then compared as they are mapped, and column types are not
// compared at all.
TOPSchemaDiffArray TOPSchemaDiff::Compare(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                                          const TOPManyToManyRegistry& links, const TOPSchemaInfo& schema,
                                          const TOPDDLBuilder* builder,
                                          std::span<const std::string> ignoredTables) {
  const TMappedTables mapping(registry, relations, links);
  return TComparison(mapping, schema, builder).Run(ignoredTables);
}

}  // namespace ledra
