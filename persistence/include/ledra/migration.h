// Keeping a database in step with the mapped classes, version by version. For one thread at a time; nothing
// keeps two processes from migrating one database at once.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/component.h>
#include <kiv/core/set.h>
#include <kiv/db/connection.h>
#include <ledra/ddl.h>

namespace ledra {

inline constexpr std::string_view DefaultMigrationTableName = "_ledra_migrations";

struct TOPMigrationRecord {
  int32_t Version = 0;
  std::string AppliedAt;  // Local time: "2024-05-01 14:03:59".
  std::string Description;
};
using TOPMigrationArray = std::vector<TOPMigrationRecord>;

// Reads and writes the table in which a database records the versions that it has reached. The connection is
// borrowed. Reading leaves its transaction active or inactive, as it was.
class TOPMigrationTracker {
 public:
  // An empty table name means the default.
  TOPMigrationTracker(TDbConnection& connection, std::string_view tableName, TSQLDialect dialect,
                      TReservedWordStrategy strategy = rwsNone);

  const std::string& GetTableName() const { return FTableName; }
  std::string QuotedTableName() const { return FBuilder.MaybeQuoteIdentifier(FTableName, itTable); }
  std::string ColumnName(std::string_view name) const { return FBuilder.MaybeQuoteIdentifier(name, itField); }
  const TOPDDLBuilder& GetBuilder() const { return FBuilder; }

  bool HasMigrationTable() const;
  std::string GetCreateTableSQL() const;
  void EnsureMigrationTable() const;

  // The highest version, or 0; and all rows, by version.
  int32_t GetCurrentVersion() const;
  TOPMigrationArray GetMigrationHistory() const;

  // Adds a row in the given or the current transaction, without committing. The description is cut to 255
  // characters.
  void RecordMigration(int32_t version, std::string_view description,
                       TDbTransaction* transaction = nullptr) const;
  std::string GetRecordMigrationSQL(int32_t version, std::string_view description) const;

 private:
  std::string ColumnList() const;

  TDbConnection& FConnection;
  std::string FTableName;
  TOPDDLBuilder FBuilder;
};

// Work that the schema's differences cannot express, such as converting data. It runs in the connection's
// current transaction, which it must not end, and is given the version that it leads to.
using TOPMigrationStep = std::function<void(TDbConnection& connection, int32_t version)>;

struct TOPMigrationStepDef {
  int32_t FromVersion = 0;
  int32_t ToVersion = 0;
  TOPMigrationStep Step;
  std::string Description;
};
using TOPMigrationStepArray = std::vector<TOPMigrationStepDef>;

struct TOPMigrationResult {
  size_t DiffsFound = 0;  // Those that were skipped included.
  size_t StatementsExecuted = 0;
  size_t StepsExecuted = 0;
  std::vector<std::string> Statements;
  int32_t StartVersion = 0;
  int32_t ReachedVersion = 0;
  TOPMigrationStepArray Steps;
};

enum TMigrateOption : uint8_t {
  moLogSQL,
  moDryRun,           // Only plans.
  moAllowDropColumn,  // Without it, columns that no class maps stay.
  moAllowDropTable,   // The same for tables.
  moAllowNarrowing,   // Allows changes of type that can lose data.
  moKeepIndexes,      // Without it, indexes that no class maps are dropped. Such foreign keys always are.
};
using TMigrateOptions = TSet<TMigrateOption>;

// The script also creates the version table if need be, and records its version.
enum TGenerateSQLOption : uint8_t { gsoIncludeVersionTracking };
using TGenerateSQLOptions = TSet<TGenerateSQLOption>;

// What to do if the connection's transaction is active at the start of an operation.
enum TOPMigrationTransactionPolicy : uint8_t { mtpCommitCaller, mtpRaise };

class TOPSchemaMigrator : public TComponent {
 public:
  using TComponent::TComponent;

  // Borrowed; all three must be set.
  TOPRegistry* Registry = nullptr;
  TOPRelationRegistry* RelationRegistry = nullptr;
  TOPManyToManyRegistry* M2MRegistry = nullptr;

  std::string MigrationTableName;         // Empty means the default.
  std::optional<TSQLDialect> SQLDialect;  // Unless set, it is detected from the connection.
  TOPMigrationTransactionPolicy TransactionPolicy = mtpRaise;
  TReservedWordStrategy ReservedWordStrategy = rwsNone;

  // Added to those of CreateSchema; coForceQuotes also holds for migrations.
  TSQLCreateOptions CreateOptions;

  // Steps between the same two versions run in the order of registering, in one transaction. Version 1 is the
  // schema as the mappings make it, so steps usually start there.
  void RegisterMigration(int32_t fromVersion, int32_t toVersion, TOPMigrationStep step,
                         std::string_view description = {});

  // Creates the schema and the version table, and records version 1 unless there is a version.
  void CreateSchema(TDbConnection& connection, TSQLCreateOptions options = {},
                    TSchemaCreateOptions parts = WholeSchema);

  // Does nothing if the database is at or beyond the target. Otherwise all DDL runs first, drops included,
  // and then the steps, each version committed with its own. A difference that the dialect or the options
  // rule out is skipped, with a warning, and the version is recorded all the same. After a failure, call it
  // again to go on.
  //
  // Raises ELedra, before any DDL, if the steps on the way fork, go backwards, pass the target or leave a
  // gap.
  TOPMigrationResult MigrateSchema(TDbConnection& connection, int32_t targetVersion,
                                   TMigrateOptions options = {});

  // The DDL of that migration, without running it. The steps are not in it, so it records only the version
  // from which the first of them starts.
  std::vector<std::string> GenerateMigrationSQL(TDbConnection& connection, int32_t targetVersion,
                                                TMigrateOptions options = {},
                                                TGenerateSQLOptions script = {});

 protected:
  virtual void CheckRegistries() const;
  virtual TSQLDialect ResolveDialect(TDbConnection& connection) const;
  virtual void ReleaseCallerTransaction(TDbConnection& connection) const;
  virtual std::unique_ptr<TOPDDLBuilder> CreateDDLBuilder(TDbConnection& connection) const;
  virtual std::unique_ptr<TOPMigrationTracker> CreateTracker(TDbConnection& connection) const;

  virtual TOPMigrationStepArray FindMatchingSteps(int32_t fromVersion, int32_t toVersion) const;
  virtual TOPMigrationStepArray BuildStepChain(int32_t fromVersion, int32_t targetVersion) const;
  virtual void ComputeSchemaDiffs(TDbConnection& connection, TMigrateOptions options,
                                  TOPMigrationResult& result) const;

  // A version above 0 is recorded with the statements.
  virtual void ExecuteDDLStatements(TDbConnection& connection, TOPMigrationResult& result, int32_t version);
  virtual void ExecuteCustomSteps(TDbConnection& connection, std::span<const TOPMigrationStepDef> steps,
                                  int32_t targetVersion, TOPMigrationResult& result);
  virtual void RecordMigrationVersion(TDbConnection& connection, int32_t version);

 private:
  std::optional<int32_t> NextVersion(int32_t current, int32_t targetVersion) const;
  TOPSchemaDiffArray FilterDiffs(const TOPSchemaDiffArray& differences, const TOPDDLBuilder& builder,
                                 TMigrateOptions options) const;

  TOPMigrationStepArray FSteps;
};

}  // namespace ledra
