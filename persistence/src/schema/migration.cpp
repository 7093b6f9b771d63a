#include <ledra/migration.h>

#include <kiv/core/scopeexit.h>
#include <ledra/logging.h>

#include "schema/privatetransaction.h"

namespace ledra {
namespace {

template <class... TArguments>
void Inform(std::string_view pattern, const TArguments&... arguments) {
  OPLogger().LogInfo(nullptr, pattern, arguments...);
}

std::string DescriptionOf(int32_t version) { return Format("Migration to version %d", version); }

// Does the work and records the version, in one transaction that is the connection's current one meanwhile.
template <class TWork>
void ReachVersion(TDbConnection& connection, const TOPMigrationTracker& tracker, int32_t version,
                  TWork work) {
  TPrivateTransaction transaction(connection);
  const TScopeExit rollBack([&] {
    if (const auto failure = RollbackQuietly(transaction)) {
      OPLogger().LogWarning(nullptr, "Migration: rollback failed: %s", *failure);
    }
  });
  transaction.StartTransaction();
  work();
  tracker.RecordMigration(version, DescriptionOf(version), &transaction);
  transaction.Commit();
}

}  // namespace

void TOPSchemaMigrator::CreateSchema(TDbConnection& connection, TSQLCreateOptions options,
                                     TSchemaCreateOptions parts) {
  CheckRegistries();
  ReleaseCallerTransaction(connection);
  const auto builder = CreateDDLBuilder(connection);
  const auto tracker = CreateTracker(connection);
  std::vector<std::string> statements = builder->GetGuardedSchemaSQL(
      connection, *Registry, *RelationRegistry, *M2MRegistry, CreateOptions | options, parts);
  if (!tracker->HasMigrationTable()) statements.push_back(tracker->GetCreateTableSQL());
  const bool hasVersion = tracker->GetCurrentVersion() >= 1;
  builder->ExecDDLList(&connection, statements, [&](TDbConnection&, TDbTransaction& transaction) {
    if (!hasVersion) tracker->RecordMigration(1, "Initial schema creation", &transaction);
  });
}

TOPMigrationResult TOPSchemaMigrator::MigrateSchema(TDbConnection& connection, int32_t targetVersion,
                                                    TMigrateOptions options) {
  CheckRegistries();
  ReleaseCallerTransaction(connection);
  const auto tracker = CreateTracker(connection);
  if (!options.Contains(moDryRun)) tracker->EnsureMigrationTable();
  const int32_t current = tracker->GetCurrentVersion();
  TOPMigrationResult result{.StartVersion = current, .ReachedVersion = current};
  Inform("MigrateSchema: current version %d, target version %d", current, targetVersion);
  if (current >= targetVersion) {
    Inform("MigrateSchema: already at version %d, no migration needed", current);
    return result;
  }

  result.Steps = BuildStepChain(current, targetVersion);
  ComputeSchemaDiffs(connection, options, result);
  if (options.ContainsAny({moLogSQL, moDryRun})) {
    for (const std::string& statement : result.Statements) OPLogger().Log(lkSQL, statement);
  }
  if (options.Contains(moDryRun)) {
    Inform("MigrateSchema: dry-run complete, %d statements generated, %d custom steps planned",
           result.Statements.size(), result.Steps.size());
    return result;
  }

  ExecuteDDLStatements(connection, result, result.Steps.empty() ? targetVersion : 0);
  ExecuteCustomSteps(connection, result.Steps, targetVersion, result);
  RecordMigrationVersion(connection, targetVersion);
  result.ReachedVersion = targetVersion;
  return result;
}

std::vector<std::string> TOPSchemaMigrator::GenerateMigrationSQL(TDbConnection& connection,
                                                                 int32_t targetVersion,
                                                                 TMigrateOptions options,
                                                                 TGenerateSQLOptions script) {
  CheckRegistries();
  ReleaseCallerTransaction(connection);
  const auto tracker = CreateTracker(connection);
  const int32_t current = tracker->GetCurrentVersion();
  if (current >= targetVersion) return {};

  const TOPMigrationStepArray steps = BuildStepChain(current, targetVersion);
  TOPMigrationResult plan;
  ComputeSchemaDiffs(connection, options, plan);
  const int32_t reached = steps.empty() ? targetVersion : steps.front().FromVersion;
  if (!steps.empty()) {
    OPLogger().LogWarning(this,
                          "GenerateMigrationSQL: %d custom steps (from version %d) are not part of the "
                          "script: the script records version %d, MigrateSchema must run the steps",
                          steps.size(), reached, reached);
  }
  std::vector<std::string> statements = std::move(plan.Statements);
  if (!script.Contains(gsoIncludeVersionTracking)) return statements;
  if (!tracker->HasMigrationTable()) statements.insert(statements.begin(), tracker->GetCreateTableSQL());
  if (current < reached)
    statements.push_back(tracker->GetRecordMigrationSQL(reached, DescriptionOf(reached)));
  return statements;
}

void TOPSchemaMigrator::CheckRegistries() const {
  if (Registry == nullptr) throw EError("TOPSchemaMigrator: Registry not assigned");
  if (RelationRegistry == nullptr) throw EError("TOPSchemaMigrator: RelationRegistry not assigned");
  if (M2MRegistry == nullptr) throw EError("TOPSchemaMigrator: M2MRegistry not assigned");
}

TSQLDialect TOPSchemaMigrator::ResolveDialect(TDbConnection& connection) const {
  if (SQLDialect) return *SQLDialect;
  connection.Open();
  return DetectDialectFromConnection(&connection);
}

void TOPSchemaMigrator::ReleaseCallerTransaction(TDbConnection& connection) const {
  if (!TransactionActive(connection)) return;
  if (TransactionPolicy == mtpRaise) throw ELedra(Format(SErrMigrationCallerTransaction, connection.Name));
  OPLogger().LogWarning(this, "Migration: committing the active transaction of connection %s",
                        connection.Name);
  connection.Transaction()->Commit();
}

std::unique_ptr<TOPDDLBuilder> TOPSchemaMigrator::CreateDDLBuilder(TDbConnection& connection) const {
  auto builder = std::make_unique<TOPDDLBuilder>();
  builder->SetSQLDialect(ResolveDialect(connection));
  builder->GetDriver().ReservedWordStrategy = ReservedWordStrategy;
  if (auto* mysql = dynamic_cast<TSQLDriverMySQL*>(&builder->GetDriver()))
    mysql->Collation = MySQLTableCollation(connection.ServerVersion());
  builder->SetRegistry(Registry);
  builder->Options.Set(sboQuoteIdentifiers, CreateOptions.Contains(coForceQuotes));
  return builder;
}

std::unique_ptr<TOPMigrationTracker> TOPSchemaMigrator::CreateTracker(TDbConnection& connection) const {
  return std::make_unique<TOPMigrationTracker>(connection, MigrationTableName, ResolveDialect(connection),
                                               ReservedWordStrategy);
}

void TOPSchemaMigrator::ExecuteDDLStatements(TDbConnection& connection, TOPMigrationResult& result,
                                             int32_t version) {
  if (result.Statements.empty() && version <= 0) return;
  const auto tracker = CreateTracker(connection);
  const auto record = [&](TDbConnection&, TDbTransaction& transaction) {
    if (version > 0) tracker->RecordMigration(version, DescriptionOf(version), &transaction);
  };
  CreateDDLBuilder(connection)->ExecDDLList(&connection, result.Statements, record);
  result.StatementsExecuted = result.Statements.size();
  Inform("MigrateSchema: %d statements executed", result.StatementsExecuted);
}

void TOPSchemaMigrator::ExecuteCustomSteps(TDbConnection& connection,
                                           std::span<const TOPMigrationStepDef> steps, int32_t,
                                           TOPMigrationResult& result) {
  if (steps.empty()) return;
  Inform("MigrateSchema: executing %d custom migration steps", steps.size());
  const auto tracker = CreateTracker(connection);
  for (size_t first = 0, next = 0; first < steps.size(); first = next) {
    const int32_t version = steps[first].ToVersion;
    ReachVersion(connection, *tracker, version, [&] {
      for (; next < steps.size() && steps[next].FromVersion == steps[first].FromVersion; ++next) {
        const TOPMigrationStepDef& step = steps[next];
        Inform("MigrateSchema: custom step %d/%d (%d -> %d): %s", next + 1, steps.size(), step.FromVersion,
               step.ToVersion, step.Description.empty() ? "(no description)" : step.Description);
        step.Step(connection, version);
      }
    });
    result.StepsExecuted += next - first;
    result.ReachedVersion = version;
  }
}

void TOPSchemaMigrator::RecordMigrationVersion(TDbConnection& connection, int32_t version) {
  const auto tracker = CreateTracker(connection);
  if (tracker->GetCurrentVersion() < version) ReachVersion(connection, *tracker, version, [] {});
}

}  // namespace ledra
