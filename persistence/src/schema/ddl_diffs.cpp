// From the differences between a schema and its mapping to the statements that remove them.

#include <kiv/core/text.h>
#include <ledra/ddl.h>

#include "schema/mappedtables.h"

namespace ledra {

class TOPDDLBuilder::TMigrationWriter {
 public:
  TMigrationWriter(const TOPDDLBuilder& builder, const TOPRegistry& registry, const TMappedTables& mapping)
      : FBuilder(builder), FRegistry(registry), FMapping(mapping) {}

  std::string Statement(const TOPSchemaDiffItem& item) const {
    switch (item.Kind) {
      case sdkAddTable:
        return FBuilder.TableSQL(Table(item), FRegistry, false, {});
      case sdkDropTable:
        return FBuilder.GetDropTableSQL(item.TableName, noCatalog);
      case sdkAddColumn:
        return FBuilder.GetAddColumnSQL(Table(item).Name, Field(item));
      case sdkDropColumn:
        return FBuilder.GetDropColumnSQL(item.TableName, item.ObjectName, noCatalog);
      case sdkAlterColumnType:
        return FBuilder.GetAlterColumnTypeSQL(Table(item).Name, item.ObjectName, Field(item));
      case sdkAlterColumnNullable:
        return FBuilder.GetAlterColumnNullableSQL(item.TableName, item.ObjectName, item.Detail == "NULL",
                                                  FindField(item));
      case sdkAddIndex:
        return FBuilder.GetCreateIndexSQL(Table(item).Name, Index(item));
      case sdkDropIndex:
        return FBuilder.GetDropIndexSQL(item.Detail, item.TableName, noCatalog);
      case sdkAddForeignKey:
        return FBuilder.RelationSQL(Method, Relation(item), FRegistry, {});
      case sdkDropForeignKey:
        return FBuilder.GetDropForeignKeySQL(item.TableName, item.Detail, noCatalog);
      case sdkAddJunctionTable:
        return FBuilder.GetCreateJunctionTableSQL(Junction(item), FRegistry);
    }
    FBuilder.RaiseError(Method, "Unsupported schema diff kind: %d", int{item.Kind});
  }

  // What must come right after the statement; mostly nothing.
  std::string FollowUp(const TOPSchemaDiffItem& item) const {
    if (item.Kind == sdkAddColumn) return FBuilder.GetAddUniqueIndexSQL(Table(item).Name, Field(item));
    if (item.Kind != sdkAlterColumnType) return {};
    return FBuilder.GetAlterAutoIncTypeSQL(Table(item).Name, item.ObjectName, Field(item));
  }

 private:
  static constexpr std::string_view Method = "GenerateMigrationSQL";

  template <class T, class... TNames>
  const T& Found(const T* thing, std::string_view message, const TNames&... names) const {
    if (thing == nullptr) FBuilder.RaiseError(Method, message, names...);
    return *thing;
  }

  const TMappedTable& Table(const TOPSchemaDiffItem& item) const {
    return Found(FMapping.Find(item.TableName), SErrMigrationPersisterNotFound, item.TableName);
  }

  const TOPFieldMap* FindField(const TOPSchemaDiffItem& item) const {
    const TMappedTable* table = FMapping.Find(item.TableName);
    return table == nullptr ? nullptr : table->FindField(item.ObjectName);
  }

  const TOPFieldMap& Field(const TOPSchemaDiffItem& item) const {
    return Found(Table(item).FindField(item.ObjectName), SErrMigrationFieldNotFound, item.ObjectName,
                 item.TableName);
  }

  const TOPIndexDef& Index(const TOPSchemaDiffItem& item) const {
    return Found(Table(item).FindIndex(item.Detail), SErrMigrationIndexNotFound, item.Detail, item.TableName);
  }

  const TOPManyToManyDef& Junction(const TOPSchemaDiffItem& item) const {
    return Found(FMapping.FindJunction(item.TableName), SErrMigrationM2MNotFound, item.TableName);
  }

  const TOPRelationDef& Relation(const TOPSchemaDiffItem& item) const {
    if (const TMappedTable* child = FMapping.Find(item.TableName)) {
      for (const TOPRelationDef* relation : child->Relations) {
        if (SameText(relation->ForeignKey, item.ObjectName)) return *relation;
      }
    }
    FBuilder.RaiseError(Method, SErrMigrationRelationNotFound, item.ObjectName, item.TableName);
  }

  const TOPDDLBuilder& FBuilder;
  const TOPRegistry& FRegistry;
  const TMappedTables& FMapping;
};

std::vector<std::string> TOPDDLBuilder::GenerateMigrationSQL(std::span<const TOPSchemaDiffItem> differences,
                                                             const TOPRegistry& registry,
                                                             const TOPRelationRegistry& relations,
                                                             const TOPManyToManyRegistry& links) const {
  const TMappedTables mapping(registry, relations, links);
  const TMigrationWriter writer(*this, registry, mapping);
  std::vector<std::string> statements;
  for (const TOPSchemaDiffItem& item : differences) {
    statements.push_back(writer.Statement(item));
    if (std::string extra = writer.FollowUp(item); !extra.empty()) statements.push_back(std::move(extra));
  }
  return statements;
}

}  // namespace ledra
