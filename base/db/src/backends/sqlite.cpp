/*
 * Implements the database layer's session and statement interfaces on SQLite's C API and registers
 * the connection class as "SQLite3". A session opens the database and begins and ends
 * transactions. The statements it prepares borrow its handle, bind their parameters and read the
 * whole result before Run returns. They refuse to run outside a transaction, so Begin has to come
 * first. SQLite's errors leave as EDbServerError with the extended code and an SQLSTATE, while
 * numbers that SQLite would silently alter are refused with EDatabaseError.
 */
#include <kiv/db/sqlite.h>

#include <sqlite3.h>

#include <cmath>

#include <kiv/core/handle.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>
#include <kiv/db/backend.h>
#include <kiv/db/connector.h>

namespace kiv {
namespace {

using TStatementHandle = THandle<sqlite3_stmt, sqlite3_finalize>;

// SQLite has no SQLSTATE; these are the standard's for its errors.
const char* StateOf(int code) {
  switch (code) {
    case SQLITE_CONSTRAINT_NOTNULL:
      return "23502";
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      return "23503";
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      return "23505";
    case SQLITE_ERROR:
      return "42000";
    default:
      // An extended code keeps its primary code in the low byte. SQLITE_CONSTRAINT_CHECK is 275,
      // and 275 & 0xFF is 19, SQLITE_CONSTRAINT, so a failed CHECK gives 23000, while SQLITE_BUSY
      // (5) gives HY000.
      return (code & 0xFF) == SQLITE_CONSTRAINT ? "23000" : "HY000";
  }
}

[[noreturn]] void Raise(sqlite3* database) {
  // Code and message describe the handle's latest failed call, so Raise must run before anything
  // else uses the handle. In Run the exception is built before unwinding resets the statement.
  const int code = sqlite3_extended_errcode(database);
  throw EDbServerError(sqlite3_errmsg(database), code, StateOf(code));
}

// After some errors SQLite rolls back by itself, and would then commit each further statement.
void CheckInTransaction(sqlite3* database) {
  if (sqlite3_get_autocommit(database) == 0) return;
  throw EDbServerError(TransactionLostMessage, SQLITE_ABORT_ROLLBACK, TransactionLostState);
}

int BindAsText(sqlite3_stmt* statement, int index, const TDbValue& value) {
  const std::string text = value.AsString();
  // SQLITE_TRANSIENT makes SQLite copy the text during the call; the local string is gone once
  // this returns.
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool HoldsExactly(double number, TCurrency amount) {
  try {
    // The test is a round trip: the double has to convert back to the same amount. One outside the
    // currency's range counts as not held.
    return TCurrency::FromFloat(number) == amount;
  } catch (const ERangeError&) {
    return false;
  }
}

// As a number, so that it compares as one. A DECIMAL column turns text into a double too, so an amount that
// no double holds exactly would be cut: it raises instead.
int BindCurrency(sqlite3_stmt* statement, int index, const TDbValue& value) {
  const TCurrency amount = value.AsCurrency();
  // Scaled() counts units of 1/Scale, so a zero remainder means a whole amount, which needs no
  // double. If Scale were 10000, 12 would be 120000 and bind as the integer 12, while 12.5 would
  // leave 5000 and go on to the double.
  if (amount.Scaled() % TCurrency::Scale == 0)
    return sqlite3_bind_int64(statement, index, amount.Scaled() / TCurrency::Scale);
  const double number = value.AsFloat();
  if (!HoldsExactly(number, amount))
    throw EDatabaseError(Concat("SQLite cannot store the amount ", value.AsString(), " exactly"));
  return sqlite3_bind_double(statement, index, number);
}

// SQLite would store NULL for it.
int BindFloat(sqlite3_stmt* statement, int index, double number) {
  if (std::isnan(number)) throw EDatabaseError("SQLite cannot store NaN: it would become NULL");
  return sqlite3_bind_double(statement, index, number);
}

int Bind(sqlite3_stmt* statement, int index, const TDbValue& value) {
  const std::string_view bytes = value.View();
  switch (value.DataType()) {
    case ftNull:
      return sqlite3_bind_null(statement, index);
    case ftBoolean:
    case ftInteger:
    case ftLargeInt:
      return sqlite3_bind_int64(statement, index, value.AsLargeInt());
    case ftFloat:
      return BindFloat(statement, index, value.AsFloat());
    case ftCurrency:
      return BindCurrency(statement, index, value);
    case ftString:
    case ftMemo:
      // SQLITE_STATIC makes no copy, so the parameter must keep its bytes unchanged while the
      // statement runs. Pointers left over after a reset are not read again, because Run binds
      // each placeholder anew before it steps.
      return sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
    case ftBlob:
      return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
    default:
      return BindAsText(statement, index, value);
  }
}

void AddValue(sqlite3_value* value, TDbResult& result) {
  // The type is that of this one value and not of the column's declaration, so one column can
  // deliver integers in some rows and text in others.
  switch (const int type = sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return result.AddNull();
    case SQLITE_INTEGER:
      return result.AddInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
      return result.AddFloat(sqlite3_value_double(value));
    default:
      const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(value) : sqlite3_value_text(value);
      // The size is asked after the pointer, so that it counts the bytes in the form just fetched.
      // SQLite returns a null pointer for a zero-length BLOB, which is added as an empty ftBlob
      // and not as NULL.
      const size_t size = bytes == nullptr ? 0 : sqlite3_value_bytes(value);
      result.AddBytes(type == SQLITE_BLOB ? ftBlob : ftString, {static_cast<const char*>(bytes), size});
  }
}

class TSQLiteStatement final : public IDbStatement {
 public:
  TSQLiteStatement(sqlite3* database, const std::string& sql) : FDatabase(database) {
    const char* rest = sql.c_str();
    FStatement = Compile(rest);
    if (FStatement == nullptr) throw EDatabaseError("The SQL text holds no statement");
    // Compile has moved `rest` past the first statement. "SELECT 1; " leaves a space, which
    // compiles to null and is accepted; "SELECT 1; SELECT 2" leaves a second statement and is
    // refused.
    if (*rest != '\0' && Compile(rest)) throw EDatabaseError("The SQL text holds more than one statement");
  }

  void Run(std::span<TParam* const> params, TDbResult& result) override {
    sqlite3_stmt* statement = FStatement.get();
    CheckInTransaction(FDatabase);
    CheckPlaceholderCount(sqlite3_bind_parameter_count(statement), params.size());
    // Runs on every way out, exceptions included. A statement left halfway would keep its read
    // open, and SQLite refuses to bind to it.
    const TScopeExit reset([&] { sqlite3_reset(statement); });
    for (int index = 1; const TParam* param : params) {
      if (Bind(statement, index++, *param) != SQLITE_OK) Raise(FDatabase);
    }

    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE, so after a SELECT it
    // would report an older one. The total shows whether this run changed anything: from 10 to 13
    // it did, and RowsAffected is set. The total also includes rows changed by triggers, so the
    // difference itself is not used.
    const int64_t changesBefore = sqlite3_total_changes64(FDatabase);
    int status = sqlite3_step(statement);  // May compile it anew, with other columns.
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) result.Columns.emplace_back(sqlite3_column_name(statement, i));
    for (; status == SQLITE_ROW; status = sqlite3_step(statement)) {
      for (int i = 0; i < columns; ++i) AddValue(sqlite3_column_value(statement, i), result);
    }
    if (status != SQLITE_DONE) Raise(FDatabase);
    if (sqlite3_total_changes64(FDatabase) != changesBefore)
      result.RowsAffected = sqlite3_changes64(FDatabase);
    result.LastInsertRowId = sqlite3_last_insert_rowid(FDatabase);
  }

 private:
  // Moves `sql` past its first statement. Null if there is none.
  TStatementHandle Compile(const char*& sql) const {
    sqlite3_stmt* statement = nullptr;
    // The length -1 means up to the terminating zero. On failure SQLite sets the statement to
    // null, so nothing is left to finalize when Raise throws.
    if (sqlite3_prepare_v3(FDatabase, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, &sql) != SQLITE_OK) {
      Raise(FDatabase);
    }
    return TStatementHandle(statement);
  }

  sqlite3* FDatabase;
  TStatementHandle FStatement;
};

class TSQLiteSession final : public IDbSession {
 public:
  TSQLiteSession(const TDbSettings& settings, bool inMemory)
      : FWantsForeignKeys(IntegerParam(settings, "ForeignKeys", 1, 1) == 1) {
    // SQLITE_OPEN_URI makes "file:" names with options work. SQLITE_OPEN_NOMUTEX leaves the handle
    // without a lock of its own, so two threads must not use one session at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                      (inMemory ? SQLITE_OPEN_MEMORY : 0);
    sqlite3* database = nullptr;
    const int status = sqlite3_open_v2(settings.DatabaseName.c_str(), &database, flags, nullptr);
    // Owned before the status is checked: a failed open usually still yields a handle, which
    // carries the message and has to be closed.
    FDatabase.reset(database);
    if (status != SQLITE_OK) {
      throw EDbServerError(Concat("Cannot open \"", settings.DatabaseName, "\": ", sqlite3_errmsg(database)),
                           status, "08001");
    }
    sqlite3_busy_timeout(database, IntegerParam(settings, "LockTimeout", DefaultLockTimeout));
    // With these on, SQLite reads a double-quoted name that matches no column as a string, and a
    // misspelt name would go unnoticed.
    Configure(SQLITE_DBCONFIG_DQS_DML, false);
    Configure(SQLITE_DBCONFIG_DQS_DDL, false);
  }

  void Begin(TBeginOptions options) override {
    // Set for each transaction, because a reused session may come from one with the other choice.
    // With enforcement on, DROP TABLE first deletes the table's rows, which can fail or cascade
    // through tables that refer to it.
    Configure(SQLITE_DBCONFIG_ENABLE_FKEY, FWantsForeignKeys && !options.DropsTables);
    // A plain BEGIN is deferred: locks are taken by the first statement that reads or writes, so a
    // busy database shows up there.
    Execute("BEGIN");
  }

  void Commit() override {
    CheckInTransaction(FDatabase.get());
    Execute("COMMIT");
  }

  void Rollback() override {
    // SQLite may have rolled back by itself after an error, and ROLLBACK without a transaction is
    // an error too.
    if (sqlite3_get_autocommit(FDatabase.get()) == 0) Execute("ROLLBACK");
  }

  std::unique_ptr<IDbStatement> Prepare(const std::string& sql) override {
    return std::make_unique<TSQLiteStatement>(FDatabase.get(), sql);
  }

  std::string ServerVersion() override { return sqlite3_libversion(); }

 private:
  void Configure(int option, bool on) {
    if (sqlite3_db_config(FDatabase.get(), option, on ? 1 : 0, nullptr) != SQLITE_OK) Raise(FDatabase.get());
  }

  void Execute(const char* sql) {
    if (sqlite3_exec(FDatabase.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Raise(FDatabase.get());
  }

  THandle<sqlite3, sqlite3_close_v2> FDatabase;
  bool FWantsForeignKeys;
};

}  // namespace

bool TDbSQLiteConnection::IsInMemory() const {
  const std::string name = LowerCase(Trim(DatabaseName));
  // SQLite gives an empty name a temporary database that vanishes with its handle, so it counts as
  // in memory. "file:work?mode=memory" matches the last case, "file:work.db" none.
  return InMemory || name.empty() || name == ":memory:" || name.starts_with("file::memory:") ||
         (name.starts_with("file:") && Contains(name, "mode=memory"));
}

const TDbTraits& TDbSQLiteConnection::Traits() const {
  // A bare underscore in LIKE matches any character. Escaped, it leaves out sqlite_sequence but
  // keeps a table called sqlitedata.
  static constexpr TDbTraits SQLite{
      .ServerType = "SQLite3",
      .Syntax = {.BacktickNames = true, .BracketNames = true},
      .TableNamesSQL =
          R"(SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\' ORDER BY 1)",
  };
  return SQLite;
}

std::unique_ptr<IDbSession> TDbSQLiteConnection::OpenSession() const {
  return std::make_unique<TSQLiteSession>(*this, InMemory);
}

bool RegisterSQLiteConnector() {
  RegisterDbConnector("SQLite3", [] { return std::make_unique<TDbSQLiteConnection>(); });
  return true;
}

}  // namespace kiv
