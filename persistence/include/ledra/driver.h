// Everything in which the SQL of one database differs from another's.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <kiv/core/datetime.h>
#include <kiv/core/set.h>
#include <kiv/core/stringmap.h>
#include <kiv/db/connection.h>
#include <ledra/fields.h>
#include <ledra/schema.h>

namespace ledra {

// dVanilla is generic SQL, and dFirebird is Firebird before version 3.
enum TSQLDialect : uint8_t {
  dVanilla,
  dFirebird,
  dFirebird3,
  dPostGres,
  dSQLServer,
  dMySQL,
  dOracle,
  dSQLite
};
using TSQLDialects = TSet<TSQLDialect>;

// Whether the dialect's DECIMAL holds NaN, as PostgreSQL's numeric does.
constexpr bool LedraDecimalHoldsNaN(TSQLDialect dialect) { return dialect == dPostGres; }

// The name of the value: "dSQLite".
std::string_view ToString(TSQLDialect dialect);

// These never fail: what they do not know is dVanilla. Only an open connection tells dFirebird3 from
// dFirebird.
TSQLDialect DetectDialectFromConnection(TDbConnection* connection);
TSQLDialect DetectDialectFromClassName(std::string_view className);
TSQLDialect DetectDialectFromConnectorType(std::string_view connectorType);
TSQLDialect DialectFromFirebirdVersion(std::string_view version);

// clang-format off
enum TSQLKeyWord : uint8_t {
  kwNone, kwSelect, kwFrom, kwInsert, kwInto, kwValues, kwUpdate, kwSet, kwWhere, kwAnd, kwCreate, kwTable,
  kwConstraint, kwPrimaryKey, kwNot, kwNull, kwINT, kwSmallInt, kwBigInt, kwChar, kwVarchar, kwFloat,
  kwDecimal, kwBoolean, kwBit, kwBlob, kwMemo, kwByteA, kwSubtype, kwClob, kwText, kwDelete, kwAlter, kwDrop,
  kwAdd, kwColumn, kwForeign, kwKey, kwReferences, kwCascade, kwUnique, kwIndex, kwOn, kwDefault, kwTrue,
  kwFalse,
};

inline constexpr std::string_view SQLKeyWords[kwFalse + 1] = {
  "", "SELECT", "FROM", "INSERT", "INTO", "VALUES", "UPDATE", "SET", "WHERE", "AND", "CREATE", "TABLE",
  "CONSTRAINT", "PRIMARY KEY", "NOT", "NULL", "INT", "SMALLINT", "BIGINT", "CHAR", "VARCHAR", "FLOAT",
  "DECIMAL", "BOOLEAN", "BIT", "BLOB", "MEMO", "BYTEA", "SUB_TYPE", "CLOB", "TEXT", "DELETE", "ALTER", "DROP",
  "ADD", "COLUMN", "FOREIGN", "KEY", "REFERENCES", "CASCADE", "UNIQUE", "INDEX", "ON", "DEFAULT", "TRUE",
  "FALSE",
};
// clang-format on

constexpr std::string_view ToString(TSQLKeyWord keyword) { return SQLKeyWords[keyword]; }

enum TReservedWordStrategy : uint8_t {
  rwsNone,           // A reserved word is used as it is.
  rwsAppendChar,     // It gets a "_" at its end.
  rwsQuoteOnDemand,  // It is quoted.
  rwsAlwaysQuote,    // Every name is quoted.
};

// How a key that the database generates comes back.
enum TOPAutoIncRetrieval : uint8_t {
  airNone,
  airReturning,      // As the row of INSERT ... RETURNING.
  airPostQuery,      // From a query after the INSERT.
  airSameBatch,      // From a query that is sent with it.
  airReturningInto,  // In an output parameter.
};

// The 32-bit FNV-1a hash as eight lower-case hexadecimal digits.
std::string LedraNameHash(std::string_view name);

// A name of more than `maxLength` bytes becomes its head, "_" and its hash. A length below 1 means no limit.
std::string LedraShortenIdentifier(std::string_view name, int maxLength);

// Entries of a field map, in the order in which a statement lists them.
using TOPFieldSpan = std::span<const TOPFieldMap* const>;

class TSQLDriver;
struct TDialectRules;

using TSQLDriverClass = std::function<std::unique_ptr<TSQLDriver>(TSQLDialect)>;

// Answers for one dialect. To change an answer, derive from that dialect's class below and call
// RegisterDriver. Threads may share a driver that none of them changes.
class TSQLDriver {
 public:
  // A driver with the answers that most databases share, and without reserved words.
  explicit TSQLDriver(TSQLDialect dialect);
  virtual ~TSQLDriver() = default;

  static std::unique_ptr<TSQLDriver> CreateDriver(TSQLDialect dialect);

  // What CreateDriver makes for the dialect from now on; null brings the built-in class back. For start-up.
  static void RegisterDriver(TSQLDialect dialect, TSQLDriverClass create);

  template <class TDriver>
  static void RegisterDriver(TSQLDialect dialect) {
    RegisterDriver(dialect, [](TSQLDialect asked) { return std::make_unique<TDriver>(asked); });
  }

  TSQLDialect Dialect() const { return FDialect; }
  std::string QuoteChar;
  TReservedWordStrategy ReservedWordStrategy = rwsNone;

  // Names. FormatIdentifier gives the text to write: it validates the name, applies the strategy, and quotes
  // what is forced or irregular. The qualified form does so to each part between dots.
  virtual std::string FormatIdentifier(std::string_view name, bool forceQuote = false) const;
  std::string FormatQualifiedIdentifier(std::string_view name) const;
  virtual void ValidateIdentifier(std::string_view name) const;  // Raises ELedra if it is empty or unsafe.
  virtual std::span<const std::string_view> GetUnsafeIdentifierPatterns() const;
  virtual std::string TransformIdentifier(std::string_view name) const;
  virtual std::string QuoteIdentifier(std::string_view name) const;
  virtual std::string FoldIdentifier(std::string_view name) const;  // As the catalog stores it when unquoted.
  virtual bool IsRegularIdentifier(std::string_view name) const;
  virtual bool IsReservedWord(std::string_view name) const;
  virtual const TTextSet& GetReservedWords() const;
  virtual bool IsValidParamName(std::string_view name) const;
  virtual int MaxIdentifierLength() const;  // In bytes; 0 if there is no limit.
  // The longest CHAR or VARCHAR, in characters; 0 if the DDL builder's own limit is the only one.
  int MaxCharacterLength() const;
  // The longest CHAR, in characters, where it is shorter than that; else 0.
  int MaxFixedCharacterLength() const;

  // Literals. Text from EscapeLikeText needs ESCAPE '!'. A LIKE pattern of the caller's escapes with a
  // backslash on every dialect: GetLikeEscapeSQL is the clause that follows it, empty where the backslash is
  // the engine's own escape.
  virtual std::string QuoteStringLiteral(std::string_view text) const;
  virtual std::string GetDateTimeLiteral(TOPFloatKind kind, TDateTime value) const;
  virtual std::string EscapeLikeText(std::string_view text) const;
  virtual std::string GetLikeEscapeSQL() const;

  // Types. Where a text is empty, the DDL builder uses the keyword, or the standard name.
  virtual TSQLKeyWord GetBooleanKeyword() const;
  virtual TSQLKeyWord GetBlobKeyword() const;
  virtual TSQLKeyWord GetMemoKeyword() const;
  virtual std::string GetMemoSuffix() const;
  virtual bool NeedsFloatOverDecimal() const;
  virtual std::string GetDateTimeTypeSQL(TOPFloatKind kind) const;
  virtual std::string GetDoubleTypeSQL() const;
  virtual std::string GetSingleTypeSQL() const;
  virtual std::string GetCurrencyTypeSQL() const;
  virtual std::string GetBigIntTypeSQL() const;
  virtual std::string GetIntTypeSQL() const;
  virtual std::string GetSmallIntTypeSQL() const;
  virtual std::string GetMemoTypeSQL() const;
  virtual std::string GetBlobTypeSQL() const;
  virtual std::string GetStringTypeSQL(bool fixed, int length) const;

  // Generated keys. An empty statement means that the dialect has none. `table` and the columns come
  // formatted.
  virtual TOPAutoIncRetrieval AutoIncRetrieval() const;
  virtual bool SupportsReturningClause() const;
  virtual std::string GetReturningClause(TOPFieldSpan fields) const;
  virtual std::string GetPostInsertValueSQL() const;
  virtual std::string GetSameBatchResetSQL() const;  // Restores the session after a batch has failed.
  virtual std::string GetSequenceNextValSQL(std::string_view sequence) const;
  virtual std::string GetAutoIncColumnSQL(std::string_view column, bool big) const;
  virtual std::string GetEmptyInsertSQL(std::string_view table, std::string_view keyColumn) const;

  // Paging. A limit or offset below 1 is not given.
  virtual std::string GetLimitOffsetSQL(int32_t limit, int32_t offset) const;
  virtual std::string GetNoLimitSQL() const;
  virtual bool PaginationRequiresOrderBy() const;

  // Schemas. The table options follow the closing parenthesis of CREATE TABLE.
  virtual std::string GetTableOptionsSQL() const;
  virtual bool SupportsIfNotExists() const;
  virtual bool SupportsTransactionalDDL() const;
  virtual bool CanAlterColumnType() const;
  virtual bool CanAlterNullability() const;

  // Reads the catalog in the connection's transaction if that is active, or else in one of its own. Raises
  // ELedra for the generic dialect and SQL Server.
  virtual TOPSchemaInfo IntrospectSchema(TDbConnection& connection) const;

 protected:
  TSQLDriver(TSQLDialect dialect, const TDialectRules& rules);

 private:
  TSQLDialect FDialect;
  const TDialectRules& FRules;
};

class TSQLDriverVanilla : public TSQLDriver {
 public:
  explicit TSQLDriverVanilla(TSQLDialect dialect = dVanilla);
};

class TSQLDriverSQLite : public TSQLDriver {
 public:
  explicit TSQLDriverSQLite(TSQLDialect dialect = dSQLite);
};

// Tables that it creates hold utf8mb4 in `Collation`. The migrator sets that from the server, by
// MySQLTableCollation.
class TSQLDriverMySQL : public TSQLDriver {
 public:
  explicit TSQLDriverMySQL(TSQLDialect dialect = dMySQL);

  std::string Collation = "utf8mb4_unicode_520_ci";

  std::string QuoteStringLiteral(std::string_view text) const override;
  std::string GetTableOptionsSQL() const override;
  std::string GetEmptyInsertSQL(std::string_view table, std::string_view keyColumn) const override;
};

// A collation that ignores case and accents but tells apart the characters beyond the Basic Multilingual
// Plane, which utf8mb4_general_ci takes all for one. `serverVersion` is as the server gives it,
// such as "10.11.6-MariaDB" or "8.0.36".
std::string MySQLTableCollation(std::string_view serverVersion);

class TSQLDriverPostgreSQL : public TSQLDriver {
 public:
  explicit TSQLDriverPostgreSQL(TSQLDialect dialect = dPostGres);

  std::string GetSequenceNextValSQL(std::string_view sequence) const override;
};

// Has no auto-increment columns: GetAutoIncColumnSQL raises ELedra.
class TSQLDriverFirebird : public TSQLDriver {
 public:
  explicit TSQLDriverFirebird(TSQLDialect dialect = dFirebird);

  std::string GetSequenceNextValSQL(std::string_view sequence) const override;

 protected:
  TSQLDriverFirebird(TSQLDialect dialect, const TDialectRules& rules) : TSQLDriver(dialect, rules) {}
};

class TSQLDriverFirebird3 : public TSQLDriverFirebird {
 public:
  explicit TSQLDriverFirebird3(TSQLDialect dialect = dFirebird3);
};

class TSQLDriverSQLServer : public TSQLDriver {
 public:
  explicit TSQLDriverSQLServer(TSQLDialect dialect = dSQLServer);

  bool UseUnicodeTypes = true;  // NCHAR and NVARCHAR for text.

  std::string QuoteIdentifier(std::string_view name) const override;
  std::string EscapeLikeText(std::string_view text) const override;
  std::string GetStringTypeSQL(bool fixed, int length) const override;
  TOPAutoIncRetrieval AutoIncRetrieval() const override { return airSameBatch; }
  std::string GetSameBatchResetSQL() const override { return "SET NOCOUNT OFF"; }
  bool PaginationRequiresOrderBy() const override { return true; }
};

class TSQLDriverOracle : public TSQLDriver {
 public:
  explicit TSQLDriverOracle(TSQLDialect dialect = dOracle);

  bool IsValidParamName(std::string_view name) const override;
  std::string GetDateTimeLiteral(TOPFloatKind kind, TDateTime value) const override;
  TOPAutoIncRetrieval AutoIncRetrieval() const override { return airReturningInto; }
  std::string GetSequenceNextValSQL(std::string_view sequence) const override;
  std::string GetEmptyInsertSQL(std::string_view table, std::string_view keyColumn) const override;
};

}  // namespace ledra
