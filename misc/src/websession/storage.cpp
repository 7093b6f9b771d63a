// Reading and writing the rows of sessions.
//
// A blob is written optimistically: the update names the version that was read, and if it then hits no row
// although the session exists, the stored variables are merged in and the write is tried again.

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/misc/sqlwebsession.h>

namespace kiv {
namespace {

// The whole id would let a reader of the log take the session over.
std::string Abbreviated(const std::string& id) { return id.substr(0, 6) + "..."; }

}  // namespace

std::string TDBSessionFactory::WhereId() const { return Concat(" WHERE ", SessionIDColumn, " = :ID"); }

// Those besides the id.
std::string TDBSessionFactory::RowColumns() const {
  // LoadSession and RenameSession read these by position: the expiry is field 0, the data field 1
  // and the version field 2.
  return ExpiresColumn + (StorageType != stKeyValue ? ", " + DataColumn : "") +
         (UseVersion() ? ", " + VersionColumn : "");
}

// The parameters must follow the order of RowColumns. The name of the version's parameter is left
// to the caller, as TryWriteRow binds a new version and RenameSession the old one.
std::string TDBSessionFactory::InsertRowSQL(std::string_view versionParam) const {
  return Format("INSERT INTO %s (%s, %s) VALUES (:ID, :EXPIRES%s%s)", SessionsTable, SessionIDColumn,
                RowColumns(), StorageType != stKeyValue ? ", :DATA" : "",
                UseVersion() ? Concat(", :", versionParam) : "");
}

std::string TDBSessionFactory::UpdateRowSQL(const TSqlWebSession& session, bool withData) const {
  std::string sql = Format("UPDATE %s SET %s = :EXPIRES", SessionsTable, ExpiresColumn);
  if (withData) sql += Format(", %s = :DATA", DataColumn);
  // An update of the expiry alone overwrites nobody's variables, so it neither checks nor changes
  // the version.
  if (!withData || !UseVersion()) return sql + WhereId();
  // The row matches only while it still holds the version that was read. In SQL nothing equals
  // NULL, so a session without a version has to ask for IS NULL instead.
  return Format("%s, %s = :NEWVERSION%s AND %s %s", sql, VersionColumn, WhereId(), VersionColumn,
                session.FVersion.empty() ? "IS NULL" : "= :VERSION");
}

TDbQuery TDBSessionFactory::SelectRow(std::string_view id) {
  TDbQuery query = CreateQuery(Concat("SELECT ", RowColumns(), " FROM ", SessionsTable, WhereId()));
  query.ParamByName("ID").SetAsString(id);
  query.Open();
  return query;
}

std::optional<TDBSessionFactory::TStoredSession> TDBSessionFactory::LoadSession(std::string_view id) {
  const TDbQuery row = SelectRow(id);
  if (row.Eof()) return std::nullopt;

  TStoredSession stored{.Expires = row.Field(0).AsDateTime()};
  if (StorageType != stKeyValue) {
    stored.Variables = StringToData(row.Field(1).AsString());
    if (UseVersion()) stored.Version = row.Field(2).AsString();
    return stored;
  }

  TDbQuery values =
      CreateQuery(Format("SELECT %s, %s FROM %s%s", VarNameColumn, VarValueColumn, ValuesTable, WhereId()));
  values.ParamByName("ID").SetAsString(id);
  for (values.Open(); !values.Eof(); values.Next())
    stored.Variables[values.Field(0).AsString()] = values.Field(1).AsString();
  return stored;
}

// This session's own changes win name by name, and the rest comes from the stored row. If a=1 and
// b=2 are stored while b was removed and c=3 set here, the result is a=1 and c=3. Each changed
// name must still be in FData, or at() throws.
void TDBSessionFactory::MergeData(TSqlWebSession& session, TSessionVariables stored) {
  for (const std::string& name : session.FRemovedNames) stored.erase(name);
  for (const std::string& name : session.FChangedNames) stored[name] = session.FData->at(name);
  session.FData = std::move(stored);
}

bool TDBSessionFactory::TryWriteRow(TSqlWebSession& session, bool isNew, bool withData) {
  const bool versioned = withData && UseVersion();
  // A write without a new version carries the old one along, so the assignment after the write
  // leaves it as it was.
  const std::string version = versioned ? NewVersion() : session.FVersion;
  TDbQuery query = CreateQuery(isNew ? InsertRowSQL("NEWVERSION") : UpdateRowSQL(session, withData));
  query.ParamByName("ID").SetAsString(session.GetSessionID());
  query.ParamByName("EXPIRES").SetAsDateTime(Expiry(session));
  if (withData) query.ParamByName("DATA").SetAsMemo(DataToString(*session.FData));
  if (versioned) query.ParamByName("NEWVERSION").SetAsString(version);
  // The same conditions decide in UpdateRowSQL whether the statement has this parameter, so the
  // two must change together.
  if (versioned && !isNew && !session.FVersion.empty())
    query.ParamByName("VERSION").SetAsString(session.FVersion);
  query.ExecSQL();

  if (!isNew && query.RowsAffected() == 0) return false;
  // Set only once the row is written: after a miss the session still names the version it had
  // read.
  session.FVersion = version;
  return true;
}

bool TDBSessionFactory::StoreSession(TSqlWebSession& session, bool isNew) {
  // Key-value storage keeps no variables in the row, and a blob is left out when just the expiry
  // needs to move.
  const bool withData = StorageType != stKeyValue && (isNew || session.DataChanged());
  for (int attempt = 1; !TryWriteRow(session, isNew, withData); ++attempt) {
    // Loading tells the two causes of a missed update apart: if the row is there, another writer
    // got in between; if not, the session is gone. Without versions a miss can only mean the
    // latter. Flush takes false as the end of the session.
    std::optional<TStoredSession> stored = withData && UseVersion() ? LoadSession(session.FID) : std::nullopt;
    if (!stored) return false;
    // With a limit of 3, the first and second miss lead to a merge and another try, and the third
    // throws.
    if (attempt >= WriteAttempts)
      throw EWebSessionError(Format(SErrConcurrentWrite, Abbreviated(session.FID), attempt));
    MergeData(session, std::move(stored->Variables));
    // The next try must name the version just merged, or it would miss again.
    session.FVersion = stored->Version;
  }
  return true;
}

void TDBSessionFactory::StoreValues(TSqlWebSession& session) {
  const std::string remove = Format("DELETE FROM %s%s AND %s = :NAME", ValuesTable, WhereId(), VarNameColumn);
  const std::string insert = Format("INSERT INTO %s (%s, %s, %s) VALUES (:ID, :NAME, :VALUE)", ValuesTable,
                                    SessionIDColumn, VarNameColumn, VarValueColumn);
  for (const std::string& name : session.FRemovedNames)
    ExecSQL(remove, {{"ID", session.FID}, {"NAME", name}});
  for (const std::string& name : session.FChangedNames) {
    // Deleting first makes this work for new and existing variables alike, without an upsert in
    // each dialect; an insert alone would violate the unique index on id and name.
    ExecSQL(remove, {{"ID", session.FID}, {"NAME", name}});
    ExecSQL(insert, {{"ID", session.FID}, {"NAME", name}, {"VALUE", session.FData->at(name)}});
  }
}

void TDBSessionFactory::DeleteSession(std::string_view id) {
  // The values go first, because their foreign key refers to the session's row.
  if (StorageType == stKeyValue) ExecSQL("DELETE FROM " + ValuesTable + WhereId(), {{"ID", id}});
  ExecSQL("DELETE FROM " + SessionsTable + WhereId(), {{"ID", id}});
}

// The variables refer to their session's row, so the new row must exist before the old one goes.
void TDBSessionFactory::RenameSession(std::string_view oldId, std::string_view newId) {
  const TDbQuery row = SelectRow(oldId);
  // With no row there is nothing to rename, and a later update under the new id will hit no row
  // either.
  if (row.Eof()) return;

  // The version is copied as it stands, so the session's FVersion still matches the row under its
  // new id.
  TDbQuery insert = CreateQuery(InsertRowSQL("VERSION"));
  insert.ParamByName("ID").SetAsString(newId);
  insert.ParamByName("EXPIRES").SetAsDateTime(row.Field(0).AsDateTime());
  if (StorageType != stKeyValue) insert.ParamByName("DATA").SetAsMemo(row.Field(1).AsString());
  if (UseVersion() && !row.Field(2).IsNull())
    insert.ParamByName("VERSION").SetAsString(row.Field(2).AsString());
  insert.ExecSQL();

  if (StorageType == stKeyValue) {
    ExecSQL(Format("UPDATE %s SET %s = :NEWID%s", ValuesTable, SessionIDColumn, WhereId()),
            {{"NEWID", newId}, {"ID", oldId}});
  }
  ExecSQL("DELETE FROM " + SessionsTable + WhereId(), {{"ID", oldId}});
}

void TDBSessionFactory::DoCleanupSessions() {
  // The time is read once for both statements. With a second, later reading, a session that
  // expired in between would have its row deleted while its values still refer to it.
  const auto run = [this, now = Now()](const std::string& sql) {
    TDbQuery query = CreateQuery(sql);
    query.ParamByName("NOW").SetAsDateTime(now);
    query.ExecSQL();
  };
  const std::string expired = Format("FROM %s WHERE %s < :NOW", SessionsTable, ExpiresColumn);
  // One unit of work covers both deletes, so a failure of the second also undoes the first.
  RunWork([&] {
    if (StorageType == stKeyValue) {
      run(Format("DELETE FROM %s WHERE %s IN (SELECT %s %s)", ValuesTable, SessionIDColumn, SessionIDColumn,
                 expired));
    }
    run("DELETE " + expired);
  });
}

}  // namespace kiv
