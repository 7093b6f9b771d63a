// Saving objects of six columns in one transaction, and loading them, beside prepared loops on the engines' C
// interfaces that fill and read the same objects. Two sizes show how the time grows.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <kiv/core/handle.h>
#include <kiv/core/numbertext.h>
#include <kiv/test/bench.h>
#include <kiv/test/databases.h>
#include <ledra/manager.h>
#include <ledra/persister/extrtti.h>

namespace ledra {
namespace {

using test::TEngine;

// The key is generated, and read back as a user's loop would: SQLite's rowid, PostgreSQL's RETURNING.
constexpr const char* SelectSQL = "SELECT Id, Title, Code, Quantity, Price, Stamp FROM Item";
constexpr const char* SQLiteInsertSQL =
    "INSERT INTO Item (Title, Code, Quantity, Price, Stamp) VALUES (?, ?, ?, ?, ?)";
// RETURNING brings the key back with the insert itself, without a second query.
constexpr const char* PostgresInsertSQL =
    "INSERT INTO Item (Title, Code, Quantity, Price, Stamp) VALUES ($1, $2, $3, $4, $5) RETURNING Id";

// The object keeps its own persistence state. It starts as opsNew with Id 0, as it has no row yet.
class TItem : public TReflect<TItem, TPersistent>, public IOPPersistenceState {
 public:
  static void Describe(TType<TItem>& t) {
    // The database makes the key, which is why neither INSERT statement names Id.
    t.Property("Id", &TItem::Id, OPFieldOptions{foInKey, foAutoInc});
    t.Property("Title", &TItem::Title, OPSize(100));
    t.Property("Code", &TItem::Code, OPSize(20));
    t.Property("Quantity", &TItem::Quantity);
    t.Property("Price", &TItem::Price);
    t.Property("Stamp", &TItem::Stamp);
  }

  TObjectPersistenceState GetPersistenceState() const override { return State; }
  void SetPersistenceState(TObjectPersistenceState state) override { State = state; }

  int64_t Id = 0;
  std::string Title;
  std::string Code;
  int32_t Quantity = 0;
  double Price = 0;
  int64_t Stamp = 0;
  TObjectPersistenceState State = opsNew;
};

using TItems = std::vector<TItem*>;

// The manager under test. It and the two stores below offer the same Save and Load, so that TJob
// and the benchmarks can take any of them as TStore. A parameter that a store does not need stays
// unnamed.
class TKiv {
 public:
  explicit TKiv(const test::TTestDatabase& database) : FConnection(database.Connect()) {
    FRegistry.RegisterPersister<TItem, TAttributePersister>();
    FConnection->Open();
    // The dialect is detected from the connection, so the connection is opened first.
    FBuilder.SetSQLDialect(DetectDialectFromConnection(FConnection.get()));
    FManager.SetRegistry(&FRegistry);
    FManager.SetSQLBuilder(&FBuilder);
    TOPConnection& def = FManager.Connections().Add();
    // Passes a plain pointer; FConnection remains the owner.
    def.SetSingleConnection(FConnection.get());
    def.SetIsDefault(true);
  }

  void CreateTable() { FManager.CreateSchema(*FConnection); }
  void Save(TObjectList& list, const TItems&) { FManager.Save(list); }
  void Load(TObjectListOf<TItem>& list) { FManager.Load<TItem>(list); }

 private:
  std::unique_ptr<TDbConnection> FConnection;
  TOPRegistry FRegistry;
  TOPSQLBuilder FBuilder;
  // Declared last and so destroyed first, before the connection, registry and builder whose
  // addresses it was given.
  TOPManager FManager;
};

class TSQLite {
 public:
  explicit TSQLite(const test::TTestDatabase& database) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE the file must exist already; TJob creates the table before it
    // makes the store. NOMUTEX leaves out the locks, so one thread at a time may use the
    // connection.
    sqlite3_open_v2(database.Settings().DatabaseName.c_str(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    FDb.reset(db);
  }

  void Save(TObjectList&, const TItems& items) {
    // One transaction for all rows. Without it SQLite would commit after each insert, and the
    // commits would outweigh the work to be measured.
    sqlite3_exec(FDb.get(), "BEGIN", nullptr, nullptr, nullptr);
    const TStatement owner = Prepare(SQLiteInsertSQL);
    sqlite3_stmt* insert = owner.get();
    for (TItem* item : items) {
      // SQLITE_STATIC makes no copy, so the strings must stay unchanged until the step. Parameters
      // count from 1, while the columns in Load count from 0.
      sqlite3_bind_text(insert, 1, item->Title.data(), static_cast<int>(item->Title.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, item->Code.data(), static_cast<int>(item->Code.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 3, item->Quantity);
      sqlite3_bind_double(insert, 4, item->Price);
      sqlite3_bind_int64(insert, 5, item->Stamp);
      sqlite3_step(insert);
      // A statement that has been stepped takes new values after a reset. The old ones remain
      // bound until the next round overwrites them.
      sqlite3_reset(insert);
      item->Id = sqlite3_last_insert_rowid(FDb.get());
    }
    sqlite3_exec(FDb.get(), "COMMIT", nullptr, nullptr, nullptr);
  }

  void Load(TObjectListOf<TItem>& list) {
    const TStatement owner = Prepare(SelectSQL);
    for (sqlite3_stmt* select = owner.get(); sqlite3_step(select) == SQLITE_ROW;) {
      TItem& item = list.Add();
      item.Id = sqlite3_column_int64(select, 0);
      // The pointer holds until the next step, and the assignment copies the text before that.
      item.Title = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      item.Code = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      item.Quantity = sqlite3_column_int(select, 3);
      item.Price = sqlite3_column_double(select, 4);
      item.Stamp = sqlite3_column_int64(select, 5);
    }
  }

 private:
  using TStatement = THandle<sqlite3_stmt, sqlite3_finalize>;

  TStatement Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(FDb.get(), sql, -1, &statement, nullptr);
    return TStatement(statement);
  }

  // Statements live inside Save and Load and are finalized there; sqlite3_close refuses to close a
  // connection that still has one.
  THandle<sqlite3, sqlite3_close> FDb;
};

class TPostgres {
 public:
  explicit TPostgres(const test::TTestDatabase& database) {
    const TDbSettings& settings = database.Settings();
    const std::string options(settings.Params.Value("options"));
    // The null arguments leave the terminal and the password to the defaults of libpq.
    FDb.reset(PQsetdbLogin(settings.HostName.c_str(), "5432", options.c_str(), nullptr,
                           settings.DatabaseName.c_str(), settings.UserName.c_str(), nullptr));
  }

  void Save(TObjectList&, const TItems& items) {
    PQclear(PQexec(FDb.get(), "BEGIN"));
    // The empty name is the unnamed statement, which lasts until the next one is prepared. Without
    // given types the server derives them from the columns.
    PQclear(PQprepare(FDb.get(), "", PostgresInsertSQL, 5, nullptr));
    for (TItem* item : items) {
      // Holds the texts that values points to, so it must last until PQexecPrepared returns.
      const std::string numbers[] = {std::to_string(item->Quantity), FloatToText(item->Price),
                                     std::to_string(item->Stamp)};
      const char* values[] = {item->Title.c_str(), item->Code.c_str(), numbers[0].c_str(), numbers[1].c_str(),
                              numbers[2].c_str()};
      // Lengths and formats are null because the values are zero-terminated text, and the final 0
      // asks for text in return. The call waits for its answer, so an object costs one round trip.
      const THandle<PGresult, PQclear> key(PQexecPrepared(FDb.get(), "", 5, values, nullptr, nullptr, 0));
      TryParseInt(PQgetvalue(key.get(), 0, 0), item->Id);
    }
    PQclear(PQexec(FDb.get(), "COMMIT"));
  }

  void Load(TObjectListOf<TItem>& list) {
    // PQexec fetches the whole result before the loop starts. The pointers that the lambda returns
    // lead into it, so it is kept until the last row is copied.
    const THandle<PGresult, PQclear> rows(PQexec(FDb.get(), SelectSQL));
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
      const auto text = [&](int column) { return PQgetvalue(rows.get(), row, column); };
      TItem& item = list.Add();
      TryParseInt(text(0), item.Id);
      item.Title = text(1);
      item.Code = text(2);
      TryParseInt(text(3), item.Quantity);
      TryParseFloat(text(4), item.Price);
      TryParseInt(text(5), item.Stamp);
    }
  }

 private:
  THandle<PGconn, PQfinish> FDb;
};

// An empty table, and the objects that are to go into it.
template <class TStore>
struct TJob {
  TJob(TEngine engine, int64_t count) : Database(engine) {
    // A temporary manager creates the table for whichever store is measured, and it is gone before
    // Store opens a connection of its own.
    TKiv(Database).CreateTable();
    Store.emplace(Database);
    for (int64_t i = 0; i < count; ++i) {
      TItem& item = *Items.emplace_back(&List.Add());
      item.Title = "A title of a usual length";
      item.Code = "AB-1234";
      item.Quantity = static_cast<int32_t>(i % 100);
      // Quarters are exact in binary. The stamps reach 99,999,000,000 at the larger count, which
      // needs more than 32 bits.
      item.Price = static_cast<double>(i) / 4;
      item.Stamp = i * 1'000'000;
    }
  }

  // Declared before Store, so the store closes its connection before the database goes.
  test::TTestDatabase Database;
  std::optional<TStore> Store;
  TObjectListOf<TItem> List;
  // Points to the objects in List, for the stores that loop by hand.
  TItems Items;
};

template <class TStore, TEngine Engine>
void Save(benchmark::State& state) {
  std::optional<TJob<TStore>> job;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh database and new objects for each round, so that the inserts meet an empty table.
    // Replacing the old job also destroys it here, while the clock stands still.
    job.emplace(Engine, state.range());
    state.ResumeTiming();
    job->Store->Save(job->List, job->Items);
  }
}

template <class TStore, TEngine Engine>
void Load(benchmark::State& state) {
  TJob<TStore> job(Engine, state.range());
  // The table is filled once, outside the timing, and the rounds below read the same rows.
  job.Store->Save(job.List, job.Items);
  for (auto _ : state) {
    // The list is freed at the end of the round, so the measured time includes that for both
    // sides.
    TObjectListOf<TItem> list;
    job.Store->Load(list);
    if (list.Count() != job.Items.size()) state.SkipWithError("Rows are missing");
  }
}

void Add(std::string_view job, void (*kiv)(benchmark::State&), const char* peer,
         void (*byHand)(benchmark::State&)) {
  for (const int count : {10'000, 100'000}) {
    for (const auto& [name, run] : {std::pair("kiv", kiv), {peer, byHand}}) {
      // Makes names such as SQLiteSave10000/kiv, which the targets below repeat letter by letter.
      // Real time is taken since PostgreSQL works in another process, whose time the CPU clock of
      // this one would miss.
      benchmark::RegisterBenchmark(Format("%s%d/%s", job, count, name).c_str(), run)
          ->Arg(count)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

// Initialized before main runs, so the benchmarks are registered by the time it starts.
const bool Registered = [] {
  Add("SQLiteSave", Save<TKiv, TEngine::SQLite>, "sqlite3", Save<TSQLite, TEngine::SQLite>);
  Add("SQLiteLoad", Load<TKiv, TEngine::SQLite>, "sqlite3", Load<TSQLite, TEngine::SQLite>);
  Add("PostgresSave", Save<TKiv, TEngine::Postgres>, "libpq", Save<TPostgres, TEngine::Postgres>);
  Add("PostgresLoad", Load<TKiv, TEngine::Postgres>, "libpq", Load<TPostgres, TEngine::Postgres>);
  return true;
}();

// Growth from 10,000 objects to 100,000 is reported beside the targets: linear is a ratio near 10.
[[maybe_unused]] const bool Targets = kiv::test::Compare({
    {"Save 100,000 objects, SQLite", "SQLiteSave100000/kiv", "SQLiteSave100000/sqlite3", 2},
    {"Load 100,000 objects, SQLite", "SQLiteLoad100000/kiv", "SQLiteLoad100000/sqlite3", 1.5},
    {"Save 100,000 objects, PostgreSQL", "PostgresSave100000/kiv", "PostgresSave100000/libpq", 3},
    {"Load 100,000 objects, PostgreSQL", "PostgresLoad100000/kiv", "PostgresLoad100000/libpq", 2.5},
    {"Save, growth 10,000 to 100,000, SQLite", "SQLiteSave100000/kiv", "SQLiteSave10000/kiv"},
    {"Load, growth 10,000 to 100,000, SQLite", "SQLiteLoad100000/kiv", "SQLiteLoad10000/kiv"},
    {"Save, growth 10,000 to 100,000, PostgreSQL", "PostgresSave100000/kiv", "PostgresSave10000/kiv"},
    {"Load, growth 10,000 to 100,000, PostgreSQL", "PostgresLoad100000/kiv", "PostgresLoad10000/kiv"},
});

}  // namespace
}  // namespace ledra
