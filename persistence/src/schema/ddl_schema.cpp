// The statements that create a whole schema, and their order.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <kiv/core/text.h>
#include <ledra/ddl.h>

#include "schema/mappedtables.h"

namespace ledra {

// Kahn's topological sort, with the result as its queue.
TClassArray TOPDDLBuilder::GetCreationOrder(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                                            bool allowCycles) const {
  struct TNode {
    size_t WaitsFor = 0;
    TClassArray Children;
  };
  TClassArray classes;
  std::unordered_map<TClass, TNode> nodes;
  for (const TPersisterDef& definition : registry.Persisters()) {
    classes.push_back(definition.PersistedClass);
    nodes.try_emplace(definition.PersistedClass);
  }
  for (const TOPRelationDef& relation : relations.Relations()) {
    TNode* parent = FindValue(nodes, relation.ParentClass);
    TNode* child = FindValue(nodes, relation.ChildClass);
    if (parent == nullptr || child == nullptr || parent == child) continue;
    parent->Children.push_back(relation.ChildClass);
    ++child->WaitsFor;
  }

  TClassArray order;
  for (const TClass type : classes) {
    if (nodes[type].WaitsFor == 0) order.push_back(type);
  }
  for (size_t next = 0; next < order.size(); ++next) {
    for (const TClass child : nodes[order[next]].Children) {
      if (--nodes[child].WaitsFor == 0) order.push_back(child);
    }
  }
  if (order.size() < classes.size() && !allowCycles) RaiseError("GetCreationOrder", SErrCircularDependency);
  for (const TClass type : classes) {
    if (nodes[type].WaitsFor > 0) order.push_back(type);
  }
  return order;
}

std::string TOPDDLBuilder::TableSQL(const TMappedTable& table, const TOPRegistry& registry,
                                    bool withForeignKeys, TSQLCreateOptions options) const {
  std::string statement = GetCreateSQL(table.Name, table.Fields, table.PKConstraint(), options);
  if (!withForeignKeys) return statement;
  size_t end = statement.size() - GetDriver().GetTableOptionsSQL().size() - 1;  // At the ")".
  for (const TOPRelationDef* relation : table.Relations) {
    const std::string clause = GetInlineForeignKeySQL(*relation, registry, options);
    if (clause.empty()) {
      RaiseError("GetCreateSchemaSQL", "Cannot declare the foreign key %s of table %s in CREATE TABLE",
                 relation->ForeignKey, table.Name);
    }
    const std::string piece = ", " + clause;
    statement.insert(end, piece);
    end += piece.size();
  }
  return statement;
}

std::vector<std::string> TOPDDLBuilder::GetCreateSchemaSQL(const TOPRegistry& registry,
                                                           const TOPRelationRegistry& relations,
                                                           const TOPManyToManyRegistry& links,
                                                           TSQLCreateOptions options,
                                                           TSchemaCreateOptions parts) const {
  return SchemaSQL(registry, relations, links, options, parts, nullptr);
}

// PostgreSQL guards each statement itself, and SQLite has IF NOT EXISTS for all that it creates. The generic
// dialect and SQL Server read no catalog.
bool TOPDDLBuilder::GuardsByCatalog() const {
  switch (SQLDialect()) {
    case dMySQL:
    case dFirebird:
    case dFirebird3:
    case dOracle:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> TOPDDLBuilder::GetGuardedSchemaSQL(
    TDbConnection& connection, const TOPRegistry& registry, const TOPRelationRegistry& relations,
    const TOPManyToManyRegistry& links, TSQLCreateOptions options, TSchemaCreateOptions parts) const {
  if (!options.Contains(coIfNotExists) || !GuardsByCatalog())
    return SchemaSQL(registry, relations, links, options, parts, nullptr);
  const TOPSchemaDiffArray missing =
      TOPSchemaDiff::Compare(registry, relations, links, IntrospectSchema(connection), this);
  // Where the dialect has IF NOT EXISTS, its tables keep it, for a second program that creates them
  // meanwhile.
  if (!SupportsIfNotExists()) options.Exclude(coIfNotExists);
  return SchemaSQL(registry, relations, links, options, parts, &missing);
}

namespace {

// Whether `missing`, if given, holds the item. Names are the mapping's.
bool IsMissing(const TOPSchemaDiffArray* missing, TSchemaDiffKind kind, std::string_view table,
               std::string_view object = {}, std::string_view detail = {}) {
  if (missing == nullptr) return true;
  return std::any_of(missing->begin(), missing->end(), [&](const TOPSchemaDiffItem& item) {
    return item.Kind == kind && SameText(item.TableName, table) && SameText(item.ObjectName, object) &&
           (detail.empty() || SameText(item.Detail, detail));
  });
}

}  // namespace

std::vector<std::string> TOPDDLBuilder::SchemaSQL(const TOPRegistry& registry,
                                                  const TOPRelationRegistry& relations,
                                                  const TOPManyToManyRegistry& links,
                                                  TSQLCreateOptions options, TSchemaCreateOptions parts,
                                                  const TOPSchemaDiffArray* missing) const {
  const TMappedTables mapping(registry, relations, links);
  const bool inlineKeys = parts.Contains(scoForeignKeys) && SQLDialect() == dSQLite;
  std::vector<std::string> statements;
  std::vector<std::string> indexes;
  std::unordered_set<const TMappedTable*> created;
  for (const TClass type : GetCreationOrder(registry, relations, true)) {
    const TMappedTable* table = mapping.Find(type);
    if (table == nullptr || !created.insert(table).second) continue;
    if (IsMissing(missing, sdkAddTable, table->Name))
      statements.push_back(TableSQL(*table, registry, inlineKeys, options));
    if (!parts.Contains(scoIndexes)) continue;
    for (const TOPIndexDef& index : table->Indexes) {
      if (IsMissing(missing, sdkAddIndex, table->Name, "", index.Name))
        indexes.push_back(GetCreateIndexSQL(table->Name, index, options));
    }
  }
  statements.insert(statements.end(), indexes.begin(), indexes.end());
  if (parts.Contains(scoForeignKeys) && !inlineKeys) {
    for (const auto* relation : mapping.Relations) {
      const TMappedTable* child = mapping.Find(relation->ChildClass);
      if (child == nullptr || IsMissing(missing, sdkAddForeignKey, child->Name, relation->ForeignKey))
        statements.push_back(GetForeignKeySQL(*relation, registry, options));
    }
  }
  if (parts.Contains(scoJunctionTables)) {
    for (const auto* link : mapping.Junctions) {
      if (IsMissing(missing, sdkAddJunctionTable, link->JunctionTable))
        statements.push_back(GetCreateJunctionTableSQL(*link, registry, options));
    }
  }
  return statements;
}

}  // namespace ledra
