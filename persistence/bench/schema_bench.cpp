// How the cost of a migration grows with the schema: 1,000 tables beside 100.

#include <benchmark/benchmark.h>

#include <deque>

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

BENCHMARK_CAPTURE(Plan, , 1000)->Name("Plan1000Tables/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Plan, , 100)->Name("Plan1000Tables/100 tables")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Migrate, , 1000)->Name("Migrate1000Tables/kiv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Migrate, , 100)->Name("Migrate1000Tables/100 tables")->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool Targets = kiv::test::Compare({
    {"Plan 1,000 tables against 100", "Plan1000Tables/kiv", "Plan1000Tables/100 tables", 15},
    {"Migrate 1,000 tables against 100", "Migrate1000Tables/kiv", "Migrate1000Tables/100 tables", 15},
});

}  // namespace
}  // namespace ledra
