// The statements that create and change a schema, and the running of them.

#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/set.h>
#include <kiv/db/connection.h>
#include <ledra/fields.h>
#include <ledra/fieldvalue.h>
#include <ledra/schema.h>
#include <ledra/sqlwriter.h>

namespace ledra {

class TOPManyToManyDef;
struct TMappedTable;

enum TSQLCreateOption : uint8_t {
  coForceQuotes,   // Quotes table and column names, but not those of constraints and indexes.
  coForceNewLine,  // Gives each column of a table a line of its own.
  // Creates only what is missing. A dialect without IF NOT EXISTS raises for a table, unless the builder can
  // read its catalog: CreateSchema and GetGuardedSchemaSQL do that.
  coIfNotExists,
};
using TSQLCreateOptions = TSet<TSQLCreateOption>;

// What is created besides the tables of the classes.
enum TSchemaCreateOption : uint8_t { scoForeignKeys, scoIndexes, scoJunctionTables };
using TSchemaCreateOptions = TSet<TSchemaCreateOption>;
inline constexpr TSchemaCreateOptions WholeSchema = {scoForeignKeys, scoIndexes, scoJunctionTables};

enum TSQLConstraintType : uint8_t { ctPrimaryKey, ctForeignKey, ctUnique };
using TSQLConstraintTypes = TSet<TSQLConstraintType>;

// Where the name of something to drop comes from.
enum TNameOrigin : uint8_t {
  noMapping,  // It is formatted like any other, and rwsAppendChar may change it.
  noCatalog,  // It is the database's own, and is written so as to mean exactly that object.
};

using TOPDDLTransactionEvent = std::function<void(TDbConnection&, TDbTransaction&)>;

// Whether the column is meant to refuse NULL: it is required, generated or part of the key.
bool IsNotNullField(const TOPFieldMap& field);

// Takes bare names. The Get... functions only build text. Errors are ELedraDDL.
class TOPDDLBuilder : public TOPSQLWriter, public TOPSingleton<TOPDDLBuilder, ssServices> {
 public:
  using TOPSQLWriter::TOPSQLWriter;

  // The parts of generated names: Customer_PK, fk_Orders_Customer, uq_Customer_Email. Such a name is
  // shortened to fit the dialect, whereas a given one that is too long raises.
  std::string PKSuffix = "_PK";
  std::string FKPrefix = "fk_";
  std::string UQPrefix = "uq_";

  // For text without a size. A write checks text against LedraDefaultTextLength, which this starts as.
  int DefaultStringFieldLength = LedraDefaultTextLength;
  // Longer text becomes a memo, and so does text beyond the dialect's limit.
  int MaxStringFieldLength = 32768;

  // The name that the catalog has for a mapped one, but for case.
  virtual std::string PhysicalIdentifier(std::string_view name, TIdentifierType type) const;

  bool AddSep(std::string& text, TSeparatorType type) const override;

  // Creating.

  // What follows a column's name: its type, NOT NULL, UNIQUE and DEFAULT.
  virtual std::string GetPropertyDefSQL(std::string_view table, const TOPFieldMap& field) const;

  // An empty constraint name means a generated one.
  virtual std::string GetCreateSQL(std::string_view table, TOPFieldSpan fields,
                                   std::string_view constraintName, TSQLCreateOptions options) const;
  std::string GetCreateSQL(std::string_view table, TOPFieldSpan fields,
                           TSQLCreateOptions options = {}) const {
    return GetCreateSQL(table, fields, "", options);
  }

  // Two keys from one table to the same parent need names of their own. SQLite, which adds and drops foreign
  // keys only with their table, raises for these two.
  virtual std::string GetAddForeignKeySQL(std::string_view childTable, std::string_view column,
                                          std::string_view parentTable, std::string_view parentKey,
                                          bool cascade, std::string_view constraintName,
                                          TSQLCreateOptions options = {}) const;
  virtual std::string GetForeignKeySQL(const TOPRelationDef& relation, const TOPRegistry& registry,
                                       TSQLCreateOptions options = {}) const;

  // The same from CONSTRAINT on, for use inside CREATE TABLE; empty if the statement has another form.
  virtual std::string GetInlineForeignKeySQL(const TOPRelationDef& relation, const TOPRegistry& registry,
                                             TSQLCreateOptions options = {}) const;

  // It has foreign keys only if the link has DBCascade.
  virtual std::string GetCreateJunctionTableSQL(const TOPManyToManyDef& link, const TOPRegistry& registry,
                                                TSQLCreateOptions options = {}) const;
  virtual std::string GetCreateIndexSQL(std::string_view table, const TOPIndexDef& index,
                                        TSQLCreateOptions options = {}) const;

  // The registered classes, parents before children. Those on a cycle raise, or if allowed come last.
  virtual TClassArray GetCreationOrder(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                                       bool allowCycles = false) const;

  // Tables, indexes, foreign keys and junction tables, in that order. SQLite has the keys inside the tables.
  virtual std::vector<std::string> GetCreateSchemaSQL(const TOPRegistry& registry,
                                                      const TOPRelationRegistry& relations,
                                                      const TOPManyToManyRegistry& links,
                                                      TSQLCreateOptions options = {},
                                                      TSchemaCreateOptions parts = WholeSchema) const;

  // The same. With coIfNotExists on MySQL, Firebird and Oracle, whose DDL cannot guard each statement itself,
  // it reads the catalog of `connection` as IntrospectSchema does, and leaves out what is there already;
  // elsewhere the connection is not used.
  std::vector<std::string> GetGuardedSchemaSQL(TDbConnection& connection, const TOPRegistry& registry,
                                               const TOPRelationRegistry& relations,
                                               const TOPManyToManyRegistry& links, TSQLCreateOptions options,
                                               TSchemaCreateOptions parts = WholeSchema) const;

  // Changing. What the dialect cannot do raises.

  // SQLite cannot add a UNIQUE column: there the second function gives an index to stand in for that.
  virtual std::string GetAddColumnSQL(std::string_view table, const TOPFieldMap& field) const;
  virtual std::string GetAddUniqueIndexSQL(std::string_view table, const TOPFieldMap& field) const;

  // The second function widens the sequence behind a 64-bit key on PostgreSQL, and is otherwise empty.
  virtual std::string GetAlterColumnTypeSQL(std::string_view table, std::string_view column,
                                            const TOPFieldMap& field) const;
  virtual std::string GetAlterAutoIncTypeSQL(std::string_view table, std::string_view column,
                                             const TOPFieldMap& field) const;

  // Where a change restates the column's type, as on MySQL and SQL Server, it needs the field.
  bool RestatesColumns() const { return SQLDialect() == dMySQL || SQLDialect() == dSQLServer; }
  virtual std::string GetAlterColumnNullableSQL(std::string_view table, std::string_view column,
                                                bool nullable, const TOPFieldMap* field) const;

  // `origin` is that of the name of the thing to drop.
  virtual std::string GetDropTableSQL(std::string_view table, TNameOrigin origin = noMapping) const;
  virtual std::string GetDropColumnSQL(std::string_view table, std::string_view column,
                                       TNameOrigin origin = noMapping) const;
  virtual std::string GetDropIndexSQL(std::string_view index, std::string_view table,
                                      TNameOrigin origin = noMapping) const;
  virtual std::string GetDropForeignKeySQL(std::string_view table, std::string_view constraintName,
                                           TNameOrigin origin = noMapping) const;

  // The statements for what TOPSchemaDiff::Compare has found, in its order.
  virtual std::vector<std::string> GenerateMigrationSQL(std::span<const TOPSchemaDiffItem> differences,
                                                        const TOPRegistry& registry,
                                                        const TOPRelationRegistry& relations,
                                                        const TOPManyToManyRegistry& links) const;

  virtual TOPSchemaInfo IntrospectSchema(TDbConnection& connection) const;

  // Running. DDL never shares the caller's transaction: on PostgreSQL and Firebird it runs beside an active
  // one, and elsewhere that raises. The connection's current transaction is the same afterwards.

  virtual void ExecDDL(TDbConnection* connection, std::string_view statement) const;

  // Where DDL is transactional, the statements and then the event run in one transaction. Elsewhere each has
  // its own, and a failure keeps those before it.
  virtual void ExecDDLList(TDbConnection* connection, std::span<const std::string> statements,
                           const TOPDDLTransactionEvent& beforeCommit = nullptr) const;

  virtual void CreateTable(TDbConnection* connection, std::string_view table, TOPFieldSpan fields,
                           TSQLCreateOptions options = {}) const;
  virtual void CreateForeignKey(TDbConnection* connection, const TOPRelationDef& relation,
                                const TOPRegistry& registry, TSQLCreateOptions options = {}) const;
  virtual void CreateJunctionTable(TDbConnection* connection, const TOPManyToManyDef& link,
                                   const TOPRegistry& registry, TSQLCreateOptions options = {}) const;
  virtual void CreateIndexes(TDbConnection* connection, std::string_view table,
                             std::span<const TOPIndexDef> indexes, TSQLCreateOptions options = {}) const;
  virtual void CreateSchema(TDbConnection* connection, const TOPRegistry& registry,
                            const TOPRelationRegistry& relations, const TOPManyToManyRegistry& links,
                            TSQLCreateOptions options = {}, TSchemaCreateOptions parts = WholeSchema) const;

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraDDL>; }

 protected:
  virtual TSQLKeyWord GetBooleanKeyword() const { return GetDriver().GetBooleanKeyword(); }
  virtual TSQLKeyWord GetBlobKeyword() const { return GetDriver().GetBlobKeyword(); }
  virtual TSQLKeyWord GetMemoKeyword() const { return GetDriver().GetMemoKeyword(); }
  virtual std::string GetMemoSuffix() const { return GetDriver().GetMemoSuffix(); }
  virtual bool NeedsFloatOverDecimal() const { return GetDriver().NeedsFloatOverDecimal(); }
  virtual bool SupportsIfNotExists() const { return GetDriver().SupportsIfNotExists(); }

  // The type for each kind of member. A reference to a registered class has that of the property it refers
  // to.
  virtual std::string BlobField() const;
  virtual std::string MemoField() const;
  virtual std::string GetClassField(const TOPFieldMap& field, std::string_view table) const;
  virtual std::string GetFloatField(const TOPFieldMap& field, std::string_view table) const;
  virtual std::string GetStringField(const TOPFieldMap& field, std::string_view table) const;
  virtual std::string GetIntegerField(const TOPFieldMap& field, std::string_view table) const;
  virtual std::string GetBooleanField(const TOPFieldMap& field, std::string_view table) const;

  // " DEFAULT ...", or empty.
  virtual std::string GetDefaultClauseSQL(const TOPFieldMap& field) const;
  virtual std::string GetMySQLColumnRedefinition(std::string_view table, const TOPFieldMap& field,
                                                 bool nullable) const;
  virtual std::string GetConstraintName(std::string_view first, std::string_view second,
                                        TSQLConstraintType type) const;

  std::string TypeSQL(std::string_view type) const;
  std::string IntTypeSQL() const;
  std::string SmallIntTypeSQL() const;
  std::string CheckedName(std::string_view name) const;
  std::string AlterTablePrefix(std::string_view table) const;
  std::string NullClause(bool nullable) const;

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrSQLBuilderCreated); }

  struct TColumnRef {
    std::string Table;
    const TOPFieldMap* Field;
  };
  class TMigrationWriter;

  bool IsFirebird() const { return SQLDialect() == dFirebird || SQLDialect() == dFirebird3; }
  std::vector<TColumnRef> ReferenceChain(std::string_view table, const TOPFieldMap& field) const;
  std::string ColumnType(std::string_view table, const TOPFieldMap& field) const;
  std::string BaseType(std::string_view table, const TOPFieldMap& field) const;
  std::string DefaultLiteral(const TOPFieldMap& field) const;
  std::string CreateTableHead(std::string_view method, std::string_view table,
                              TSQLCreateOptions options) const;
  std::string References(std::string_view column, std::string_view table, std::string_view key, bool cascade,
                         TSQLCreateOptions options) const;
  std::string ForeignKeyStatement(std::string_view childTable, std::string_view column,
                                  std::string_view parentTable, std::string_view parentKey, bool cascade,
                                  std::string_view constraintName, TSQLCreateOptions options) const;
  std::string RelationSQL(std::string_view method, const TOPRelationDef& relation,
                          const TOPRegistry& registry, TSQLCreateOptions options) const;
  const TPersisterDef& Registered(std::string_view method, const TOPRegistry& registry, TClass type,
                                  std::string_view message) const;
  const TOPFieldMap& KeyOf(std::string_view method, const TPersisterDef& definition,
                           std::string_view message) const;
  std::string TableSQL(const TMappedTable& table, const TOPRegistry& registry, bool withForeignKeys,
                       TSQLCreateOptions options) const;
  bool GuardsByCatalog() const;
  std::vector<std::string> SchemaSQL(const TOPRegistry& registry, const TOPRelationRegistry& relations,
                                     const TOPManyToManyRegistry& links, TSQLCreateOptions options,
                                     TSchemaCreateOptions parts, const TOPSchemaDiffArray* missing) const;
  std::string RestateColumn(std::string_view table, std::string_view column, const TOPFieldMap& field,
                            bool nullable) const;
  std::string DroppedName(std::string_view name, TIdentifierType type, TNameOrigin origin) const;
  std::string DoBlock(std::string_view method, std::string_view body,
                      std::initializer_list<std::string_view> names) const;
  std::string StoredName(std::string_view formatted) const;
  void RunDDL(TDbConnection* connection, std::span<const std::string> statements,
              const TOPDDLTransactionEvent& beforeCommit, bool numbered) const;
};

inline TOPDDLBuilder& OPDDLBuilder() { return TOPDDLBuilder::Instance(); }

}  // namespace ledra
