// How the cost of a migration grows with the schema: 1,000 tables beside 100, and how SQLite's own DDL grows
// when the same statements run by hand.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <deque>

#include <kiv/core/handle.h>
#include <kiv/db/sqlite.h>
#include <kiv/test/bench.h>
#include <ledra/m2m.h>
#include <ledra/migration.h>
#include <ledra/relations.h>

namespace ledra {
namespace {

// A chain of tables, each with an index and a foreign key to the one before it.
struct TChain {
  TChain(int count, std::string_view lastColumn) {
    Relations.SetRegistry(&Registry);
    Links.SetRegistry(&Registry);
    Migrator.Registry = &Registry;
    Migrator.RelationRegistry = &Relations;
    Migrator.M2MRegistry = &Links;
    for (int i = 0; i < count; ++i) {
      TPersisterDef& table =
          Registry.RegisterPersister(&Classes.emplace_back(typeid(TObject), nullptr, nullptr), nullptr);
      table.TableName = Format("t%d", i);
      table.Indexes = {{"Title", Format("ix%d", i)}};
      table.FieldMap()->AddField("", "Id", {foInKey, foRequired}, tkInt64);
      table.FieldMap()->AddField("", "Parent", {}, tkInt64);
      table.FieldMap()->AddField("", "Title", {}, tkString);
      table.FieldMap()->AddField("", lastColumn, {}, tkInteger);
      if (i > 0) Relations.RegisterRelationship(&Classes[i - 1], &Classes[i], "Parent");
    }
  }

  std::deque<TClassInfo> Classes;
  TOPRegistry Registry;
  TOPRelationRegistry Relations;
  TOPManyToManyRegistry Links;
  TOPSchemaMigrator Migrator;
};

// Reads the catalog, compares it, and writes the statements that replace a column of every table.
void Plan(benchmark::State& state, int tables) {
  TDbSQLiteConnection db;
  TChain(tables, "Old").Migrator.CreateSchema(db);
  TChain chain(tables, "New");
  for (auto _ : state)
    benchmark::DoNotOptimize(chain.Migrator.GenerateMigrationSQL(db, 2, {moAllowDropColumn}));
}

// Migrates an empty database. Most of this is SQLite's own work, which grows with the square of the schema.
void Migrate(benchmark::State& state, int tables) {
  TChain chain(tables, "New");
  for (auto _ : state) {
    TDbSQLiteConnection db;
    chain.Migrator.MigrateSchema(db, 1);
  }
}

// The statements of the migration, in one transaction on the C API, on a temporary database as above.
void MigrateByHand(benchmark::State& state, int tables) {
  TChain chain(tables, "New");
  TDbSQLiteConnection planner;
  const std::vector<std::string> statements =
      chain.Migrator.GenerateMigrationSQL(planner, 1, {}, {gsoIncludeVersionTracking});
  const auto run = [&state](sqlite3* db, const std::string& statement) {
    if (sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
  };
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open("", &db);
    const kiv::THandle<sqlite3, sqlite3_close> owner(db);
    run(db, "PRAGMA foreign_keys = ON");
    run(db, "BEGIN");
    for (const std::string& statement : statements) run(db, statement);
    run(db, "COMMIT");
  }
}

BENCHMARK_CAPTURE(Plan, , 1000)->Name("Plan1000Tables/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Plan, , 100)->Name("Plan1000Tables/100 tables")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Migrate, , 1000)->Name("Migrate1000Tables/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Migrate, , 100)->Name("Migrate1000Tables/100 tables")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MigrateByHand, , 1000)->Name("MigrateByHand/1000 tables")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MigrateByHand, , 100)->Name("MigrateByHand/100 tables")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = kiv::test::Compare({
    {"Plan 1,000 tables against 100", "Plan1000Tables/kiv", "Plan1000Tables/100 tables", 15},
    {"Migrate 1,000 tables against 100", "Migrate1000Tables/kiv", "Migrate1000Tables/100 tables", 15},
    {"Same DDL by hand, 1,000 tables against 100", "MigrateByHand/1000 tables", "MigrateByHand/100 tables"},
    {"Migrate 1,000 tables, against DDL by hand", "Migrate1000Tables/kiv", "MigrateByHand/1000 tables"},
});

}  // namespace
}  // namespace ledra
