// The layout of the tables, in each dialect.

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/misc/sqlwebsession.h>

namespace kiv {
namespace {

constexpr size_t MaxObjectNameLength = 30;

// The first word that occurs in the server's type or the connection's class decides. A line feed stands for
// their start.
constexpr std::pair<std::string_view, TDBSessionDialect> DialectWords[] = {
    {"postgres", sdPostgreSQL}, {"sqlite", sdSQLite}, {"firebird", sdFirebird}, {"interbase", sdFirebird},
    {"sql server", sdMSSQL},    {"\nase", sdMSSQL},   {"mssql", sdMSSQL},       {"sybase", sdMSSQL},
    {"mysql", sdMySQL},         {"mariadb", sdMySQL}, {"oracle", sdOracle}};

// By TDBSessionDialect, then by TDBSessionColumn.
constexpr std::string_view ColumnTypes[][scValue + 1] = {
    {"VARCHAR(40)", "TIMESTAMP", "CLOB", "VARCHAR(40)", "VARCHAR(100)", "VARCHAR(4000)"},
    {"VARCHAR(40)", "TIMESTAMP", "TEXT", "VARCHAR(40)", "VARCHAR(100)", "TEXT"},
    {"VARCHAR(40)", "DATETIME", "TEXT", "VARCHAR(40)", "VARCHAR(100)", "TEXT"},
    {"VARCHAR(40)", "TIMESTAMP", "BLOB SUB_TYPE TEXT", "VARCHAR(40)", "VARCHAR(100)", "VARCHAR(4000)"},
    {"VARCHAR(40)", "DATETIME", "VARCHAR(MAX)", "VARCHAR(40)", "VARCHAR(100)", "VARCHAR(4000)"},
    {"VARCHAR(40)", "DATETIME", "LONGTEXT", "VARCHAR(40)", "VARCHAR(100)", "VARCHAR(4000)"},
    {"VARCHAR2(40)", "TIMESTAMP", "CLOB", "VARCHAR2(40)", "VARCHAR2(100)", "VARCHAR2(4000)"},
};

}  // namespace

TDBSessionDialect TDBSessionFactory::GetDialect() const {
  // Tables can be described without a connection; the types then come from the row for the unknown
  // dialect.
  if (!FConnection) return sdUnknown;
  // The leading line feed lets "\nase" match a server type that begins with "ase", but not the
  // same letters inside a word such as "database".
  const std::string description = Concat("\n", FConnection->ServerType(), " ", FConnection->ClassName());
  for (const auto& [word, dialect] : DialectWords) {
    if (ContainsText(description, word)) return dialect;
  }
  return sdUnknown;
}

std::string TDBSessionFactory::GetColumnType(TDBSessionColumn column) const {
  // Both enumerations serve as indexes, so the table must keep their order. CheckVariable reads
  // its limits from these texts too: "VARCHAR(100)" for the key also caps a variable's name at 100
  // characters.
  return std::string(ColumnTypes[GetDialect()][column]);
}

std::string TDBSessionFactory::GetDBObjectName(TDBSessionDBObject object) const {
  const std::string names[] = {"PK_" + SessionsTable, "IDX_" + SessionsTable + "_EXP",
                               "UQ_" + ValuesTable + "_KEY", "FK_" + ValuesTable + "_SES"};
  // The cut can take off the suffix: with a table name of 26 characters, "IDX_" and the name
  // already fill all 30. The names still differ from one another by their prefixes.
  return names[object].substr(0, MaxObjectNameLength);
}

std::vector<std::string> TDBSessionFactory::GetCreateTablesSQL() const {
  const auto column = [this](const std::string& name, TDBSessionColumn kind) {
    return name + " " + GetColumnType(kind);
  };
  const std::string id = column(SessionIDColumn, scSessionID) + " NOT NULL";

  std::string columns = Format("%s, %s NOT NULL", id, column(ExpiresColumn, scExpires));
  if (StorageType != stKeyValue) columns += ", " + column(DataColumn, scData);
  // The version may be NULL, a case that UpdateRowSQL provides for.
  if (UseVersion()) columns += ", " + column(VersionColumn, scVersion);
  // The order matters, as the values table refers to this one. Blob storage needs just these two
  // statements, key-value storage four.
  std::vector<std::string> statements{
      Format("CREATE TABLE %s (%s, CONSTRAINT %s PRIMARY KEY (%s))", SessionsTable, columns,
             GetDBObjectName(soSessionPK), SessionIDColumn),
      Format("CREATE INDEX %s ON %s (%s)", GetDBObjectName(soExpiresIndex), SessionsTable, ExpiresColumn)};
  if (StorageType != stKeyValue) return statements;

  statements.push_back(
      Format("CREATE TABLE %s (%s, %s NOT NULL, %s, CONSTRAINT %s FOREIGN KEY (%s) REFERENCES %s (%s))",
             ValuesTable, id, column(VarNameColumn, scKey), column(VarValueColumn, scValue),
             GetDBObjectName(soValuesFK), SessionIDColumn, SessionsTable, SessionIDColumn));
  // Allows one row per session and variable name, which is why StoreValues deletes before it
  // inserts.
  statements.push_back(Format("CREATE UNIQUE INDEX %s ON %s (%s, %s)", GetDBObjectName(soValuesUniqueIndex),
                              ValuesTable, SessionIDColumn, VarNameColumn));
  return statements;
}

void TDBSessionFactory::CreateTables() {
  // Each statement is a unit of work of its own, since some servers, Firebird among them, let a
  // new table be used only after its creation is committed. A failure throws, and the statements
  // after it are not run.
  for (const std::string& statement : GetCreateTablesSQL()) RunWork([&] { ExecSQL(statement); });
}

}  // namespace kiv
