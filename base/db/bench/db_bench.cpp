// 100,000 inserts of six columns into SQLite and a full read, beside the same on its C interface.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <kiv/core/handle.h>
#include <kiv/db/query.h>
#include <kiv/db/sqlite.h>
#include <kiv/test/bench.h>

namespace kiv {
namespace {

// Times two routes through the same work: the kiv query classes, and direct calls to sqlite3. Each
// iteration opens a database, creates the table, inserts the rows in one transaction and reads
// them back into items, so opening and closing are timed too. Both routes share the SQL and the
// row values, and are comparable only while these stay alike.
constexpr int Rows = 100'000;
constexpr std::string_view Title = "A title of a usual length";
constexpr std::string_view Code = "AB-1234";
constexpr const char* CreateSQL =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, title TEXT, code TEXT, quantity INT, price REAL, stamp BIGINT)";
constexpr const char* InsertSQL = "INSERT INTO t VALUES (:id, :title, :code, :quantity, :price, :stamp)";
// The star yields columns in the order of CreateSQL, and both readers fill TItem by position, so
// the three must change together.
constexpr const char* SelectSQL = "SELECT * FROM t";

struct TItem {
  int64_t Id;
  std::string Title;
  std::string Code;
  int32_t Quantity;
  double Price;
  int64_t Stamp;
};

void Kiv(benchmark::State& state) {
  for (auto _ : state) {
    TDbSQLiteConnection db;
    db.ExecuteDirect(CreateSQL);
    // The connection has no current transaction yet, so this becomes the one that the queries run
    // in. Without it each insert would be committed by itself.
    TDbTransaction transaction(db);
    TDbQuery insert(db, InsertSQL);
    TParams& params = insert.Params();
    for (int i = 0; i < Rows; ++i) {
      params[0].SetAsLargeInt(i);
      params[1].SetAsString(Title);
      params[2].SetAsString(Code);
      params[3].SetAsInteger(i % 100);
      params[4].SetAsFloat(i * 0.25);
      params[5].SetAsLargeInt(i * 1'000'000LL);
      // LL widens the product: the last row gives 99,999 * 1,000,000 = 99,999,000,000, too large
      // for 32 bits.
      insert.ExecSQL();
    }
    transaction.Commit();

    // Open starts the committed transaction again, and its destructor rolls that back.
    TDbQuery select(db, SelectSQL);
    for (select.Open(); !select.Eof(); select.Next()) {
      const std::span<const TField> row = select.Fields();
      TItem item{row[0].AsLargeInt(), row[1].AsString(), row[2].AsString(),
                 row[3].AsInteger(),  row[4].AsFloat(),  row[5].AsLargeInt()};
      benchmark::DoNotOptimize(item);
    }
  }
}

THandle<sqlite3_stmt, sqlite3_finalize> Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  return THandle<sqlite3_stmt, sqlite3_finalize>(statement);
}

void InsertByHand(sqlite3* db) {
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  const auto owner = Prepare(db, InsertSQL);
  sqlite3_stmt* insert = owner.get();
  for (int i = 0; i < Rows; ++i) {
    sqlite3_bind_int64(insert, 1, i);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must outlive its
    // binding, as this constant does.
    sqlite3_bind_text(insert, 2, Title.data(), Title.size(), SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, Code.data(), Code.size(), SQLITE_STATIC);
    sqlite3_bind_int(insert, 4, i % 100);
    sqlite3_bind_double(insert, 5, i * 0.25);
    sqlite3_bind_int64(insert, 6, i * 1'000'000LL);
    sqlite3_step(insert);
    // A statement that has been stepped takes no new bindings until it is reset.
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void ReadByHand(sqlite3* db) {
  const auto owner = Prepare(db, SelectSQL);
  sqlite3_stmt* select = owner.get();
  // SQLite's pointer lasts only until the next step, so the text is copied. Neither column is NULL
  // here, which std::string could not take.
  const auto text = [&](int column) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column)));
  };
  while (sqlite3_step(select) == SQLITE_ROW) {
    TItem item{sqlite3_column_int64(select, 0),
               text(1),
               text(2),
               sqlite3_column_int(select, 3),
               sqlite3_column_double(select, 4),
               sqlite3_column_int64(select, 5)};
    benchmark::DoNotOptimize(item);
  }
}

void ByHand(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2("", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // sqlite3_close refuses while statements remain, so both helpers finalize theirs before they
    // return.
    const THandle<sqlite3, sqlite3_close> owner(db);
    sqlite3_exec(db, CreateSQL, nullptr, nullptr, nullptr);
    InsertByHand(db);
    ReadByHand(db);
  }
}

BENCHMARK(Kiv)->Name("InsertAndRead/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK(ByHand)->Name("InsertAndRead/sqlite3")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = test::Compare(
    {{"Insert and read 100,000 rows, SQLite", "InsertAndRead/kiv", "InsertAndRead/sqlite3", 1.5}});

}  // namespace
}  // namespace kiv
