// The picture of an existing database, the comparison of SQL types, and the comparison of that picture with
// what the registries describe.

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ledra {

class TOPDDLBuilder;
class TOPManyToManyRegistry;
class TOPRegistry;
class TOPRelationRegistry;

// Names and types are as the catalog spells them. A number that it lacks is 0.
struct TOPColumnInfo {
  std::string Name;
  std::string DataType;  // May end in a length or precision in parentheses.
  bool IsNullable = true;
  std::string DefaultValue;
  int MaxLength = 0;
  int NumPrecision = 0;
  int NumScale = 0;

  bool operator==(const TOPColumnInfo&) const = default;
};

struct TOPIndexInfo {
  std::string Name;
  std::vector<std::string> Columns;
  bool IsUnique = false;

  bool operator==(const TOPIndexInfo&) const = default;
};

// One column of a foreign key.
struct TOPFKInfo {
  std::string ConstraintName;
  std::string ColumnName;
  std::string RefTable;
  std::string RefColumn;
  std::string DeleteRule;

  bool operator==(const TOPFKInfo&) const = default;
};

struct TOPTableInfo {
  std::string Name;
  std::vector<TOPColumnInfo> Columns;
  std::vector<std::string> PrimaryKey;
  std::vector<TOPIndexInfo> Indexes;
  std::vector<TOPFKInfo> ForeignKeys;

  bool operator==(const TOPTableInfo&) const = default;
};

struct TOPSchemaInfo {
  std::vector<TOPTableInfo> Tables;

  // The index of the first table of that name, ignoring case.
  std::optional<size_t> FindTable(std::string_view name) const;
  bool TableExists(std::string_view name) const { return FindTable(name).has_value(); }

  bool operator==(const TOPSchemaInfo&) const = default;
};

// The one name for a family of synonyms, given in upper case: "INT4" gives "INT". Any other name is its own.
std::string_view CanonicalTypeName(std::string_view typeName);

struct TSQLType {
  std::string BaseName;  // In upper case.
  int Length = 0;        // Or precision.
  int Scale = 0;
};

// "timestamp(6) with time zone" has the base name "TIMESTAMP WITH TIME ZONE" and the length 6.
TSQLType ParseSQLType(std::string_view text);

// A column definition without its NOT NULL, UNIQUE and DEFAULT parts.
std::string ExtractBaseType(std::string_view definition);

// Synonyms match, and so does a length or precision that either side leaves open.
bool ColumnTypeMatches(std::string_view expected, const TOPColumnInfo& column);

// Whether changing the column to the expected type can lose data.
bool IsNarrowingTypeChange(std::string_view expected, const TOPColumnInfo& column);

enum TSchemaDiffKind : uint8_t {
  sdkAddTable,
  sdkDropTable,
  sdkAddColumn,            // ObjectName is the column.
  sdkDropColumn,           // ObjectName is the column.
  sdkAlterColumnType,      // The same, and Detail is "expected=... actual=...".
  sdkAlterColumnNullable,  // The same, and Detail is the wanted "NULL" or "NOT NULL".
  sdkAddIndex,             // Detail is the index.
  sdkDropIndex,            // Detail is the index.
  sdkAddForeignKey,        // ObjectName is the column, and Detail "parent=" and its table.
  sdkDropForeignKey,       // ObjectName is the column, and Detail the constraint.
  sdkAddJunctionTable,
};

// What is to be dropped has the name that the catalog gives it; every other name is the mapping's.
struct TOPSchemaDiffItem {
  TSchemaDiffKind Kind = sdkAddTable;
  std::string TableName;
  std::string ObjectName;
  std::string Detail;
  bool Narrowing = false;

  bool operator==(const TOPSchemaDiffItem&) const = default;
};

using TOPSchemaDiffArray = std::vector<TOPSchemaDiffItem>;

struct TOPSchemaDiff {
  // What must change for `schema` to fit the registries, in an order in which it can be applied. Names are
  // compared ignoring case. Defaults, the columns of an index and the rules of a foreign key are not
  // compared.
  //
  // Classes that share a table count as one, and the first of them that maps a column defines it. Tables
  // whose names start with "_ledra_", junction tables and `ignoredTables` are never dropped. Without a
  // builder, names are taken as they are and column types are not compared.
  static TOPSchemaDiffArray Compare(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                                    const TOPManyToManyRegistry& links, const TOPSchemaInfo& schema,
                                    const TOPDDLBuilder* builder,
                                    std::span<const std::string> ignoredTables = {});
};

}  // namespace ledra
