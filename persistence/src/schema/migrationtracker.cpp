/*
 * Keeps a table of the schema versions that a database has been brought to, and reads the current
 * version and the history from it. Reads run in the connection's transaction if that is active and
 * otherwise in a short one of their own, while RecordMigration writes in the transaction it is
 * handed. The readers look for the table first and take a missing one as version 0 with no
 * history. RecordMigration does not look, so EnsureMigrationTable has to come before it.
 */
#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <kiv/db/query.h>
#include <ledra/migration.h>

#include "schema/privatetransaction.h"

namespace ledra {
namespace {

constexpr int TimeLength = 30;
constexpr int DescriptionLength = 255;

// Counts code points, not bytes, so the cut never falls inside a character. In UTF-8, 300
// characters of two bytes each are cut after 255 characters, which is 510 bytes.
std::string_view Shortened(std::string_view description) {
  size_t end = 0;
  for (int count = 0; count < DescriptionLength && end < description.size(); ++count) {
    NextCodePoint(description, end);
  }
  return description.substr(0, end);
}

std::string TimeText() { return DateTimeToText(Now(), ' ', tpSeconds); }

}  // namespace

TOPMigrationTracker::TOPMigrationTracker(TDbConnection& connection, std::string_view tableName,
                                         TSQLDialect dialect, TReservedWordStrategy strategy)
    : FConnection(connection), FTableName(tableName.empty() ? DefaultMigrationTableName : tableName) {
  // The dialect goes first, since the strategy is stored in the driver that GetDriver() returns
  // afterwards.
  FBuilder.SetSQLDialect(dialect);
  FBuilder.GetDriver().ReservedWordStrategy = strategy;
}

// Compares with the name as the dialect stores it, not as it was configured. Case is ignored and
// blanks are trimmed, since some catalogs, such as Firebird's, may pad names.
bool TOPMigrationTracker::HasMigrationTable() const {
  const std::string wanted = FBuilder.PhysicalIdentifier(FTableName, itTable);
  const auto names = Reading(FConnection, [&] { return FConnection.GetTableNames(); });
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return SameText(Trim(name), wanted); });
}

// Version alone is the key. Description is the one column that is not required.
std::string TOPMigrationTracker::GetCreateTableSQL() const {
  TOPFieldMapList fields;
  fields.AddField("", "Version", {foInKey, foInSelect, foInInsert, foRequired}, tkInteger);
  fields.AddField("", "AppliedAt", {foInSelect, foInInsert, foRequired}, tkString).MaxSize = TimeLength;
  fields.AddField("", "Description", {foInSelect, foInInsert}, tkString).MaxSize = DescriptionLength;
  return FBuilder.GetCreateSQL(FTableName, fields.AsArray());
}

void TOPMigrationTracker::EnsureMigrationTable() const {
  if (!HasMigrationTable()) FBuilder.ExecDDL(&FConnection, GetCreateTableSQL());
}

// The highest version recorded, whatever the order in which rows were added: rows 1, 5 and 2 give
// 5.
int32_t TOPMigrationTracker::GetCurrentVersion() const {
  if (!HasMigrationTable()) return 0;
  return Reading(FConnection, [&] {
    TDbQuery query(FConnection, Concat("SELECT MAX(", ColumnName("Version"), ") FROM ", QuotedTableName()));
    query.Open();
    return query.Eof() ? 0 : query.Field(0).AsInteger();
  });
}

TOPMigrationArray TOPMigrationTracker::GetMigrationHistory() const {
  if (!HasMigrationTable()) return {};
  return Reading(FConnection, [&] {
    TOPMigrationArray history;
    TDbQuery query(FConnection, Concat("SELECT ", ColumnList(), " FROM ", QuotedTableName(), " ORDER BY ",
                                       ColumnName("Version")));
    // Fields are read by position, so 0, 1 and 2 must follow the order in ColumnList.
    for (query.Open(); !query.Eof(); query.Next()) {
      history.push_back({query.Field(0).AsInteger(), std::string(Trim(query.Field(1).AsString())),
                         query.Field(2).AsString()});
    }
    return history;
  });
}

// The row shares the fate of the given transaction: if the caller rolls that back, the version is
// not recorded either.
void TOPMigrationTracker::RecordMigration(int32_t version, std::string_view description,
                                          TDbTransaction* transaction) const {
  const std::string sql = Concat("INSERT INTO ", QuotedTableName(), " (", ColumnList(),
                                 ") VALUES (:Version, :AppliedAt, :Description)");
  TDbQuery query(FConnection, sql, transaction);
  query.ParamByName("Version").SetAsInteger(version);
  query.ParamByName("AppliedAt").SetAsString(TimeText());
  query.ParamByName("Description").SetAsString(Shortened(description));
  query.ExecSQL();
}

// The same row as RecordMigration writes, but as a statement with literals in place of parameters,
// for use as text. AppliedAt is the time at which the text is made, not the time at which it is
// run.
std::string TOPMigrationTracker::GetRecordMigrationSQL(int32_t version, std::string_view description) const {
  const TSQLDriver& driver = FBuilder.GetDriver();
  return Format("INSERT INTO %s (%s) VALUES (%d, %s, %s)", QuotedTableName(), ColumnList(), version,
                driver.QuoteStringLiteral(TimeText()), driver.QuoteStringLiteral(Shortened(description)));
}

// Both INSERT statements list their values in this order, so a change here has to be made there as
// well.
std::string TOPMigrationTracker::ColumnList() const {
  return Concat(ColumnName("Version"), ", ", ColumnName("AppliedAt"), ", ", ColumnName("Description"));
}

}  // namespace ledra
