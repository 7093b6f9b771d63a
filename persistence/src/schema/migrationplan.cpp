// What a migration is going to do: its steps, and the differences that it may remove.

#include <algorithm>
#include <set>

#include <ledra/logging.h>
#include <ledra/migration.h>

#include "schema/privatetransaction.h"

namespace ledra {
namespace {

// Drops of columns and tables need an option before they pass, while an index drop passes unless
// an option holds it back. With no options set, an sdkDropIndex is kept and an sdkDropColumn is
// left out.
bool IsWanted(TSchemaDiffKind kind, TMigrateOptions options) {
  if (kind == sdkDropColumn) return options.Contains(moAllowDropColumn);
  if (kind == sdkDropTable) return options.Contains(moAllowDropTable);
  return kind != sdkDropIndex || !options.Contains(moKeepIndexes);
}

// The warning that says why the dialect cannot remove a difference; empty if it can.
std::string Obstacle(const TOPSchemaDiffItem& item, const TOPDDLBuilder& builder) {
  const TSQLDriver& driver = builder.GetDriver();
  // SQLite's ALTER TABLE has no clause that adds a foreign key to an existing table or drops one,
  // so this case is decided by dialect without asking the driver.
  if (builder.SQLDialect() == dSQLite && (item.Kind == sdkAddForeignKey || item.Kind == sdkDropForeignKey)) {
    return Format("MigrateSchema: SQLite cannot change foreign key %s of table %s", item.ObjectName,
                  item.TableName);
  }
  if ((item.Kind == sdkAlterColumnType && !driver.CanAlterColumnType()) ||
      (item.Kind == sdkAlterColumnNullable && !driver.CanAlterNullability())) {
    return Format("MigrateSchema: %s cannot change column %s of table %s (%s)",
                  ToString(builder.SQLDialect()), item.ObjectName, item.TableName, item.Detail);
  }
  return {};
}

}  // namespace

// The versions are stored unchecked. Gaps, backward steps and ambiguous targets come to light in
// NextVersion, when a chain is built.
void TOPSchemaMigrator::RegisterMigration(int32_t fromVersion, int32_t toVersion, TOPMigrationStep step,
                                          std::string_view description) {
  if (!step) throw ELedra("RegisterMigration: Migration step callback is nil");
  FSteps.push_back({fromVersion, toVersion, std::move(step), std::string(description)});
}

// Several steps may share both versions. They come back as copies in the order of registration,
// which is also the order they take in the chain.
TOPMigrationStepArray TOPSchemaMigrator::FindMatchingSteps(int32_t fromVersion, int32_t toVersion) const {
  TOPMigrationStepArray steps;
  for (const TOPMigrationStepDef& step : FSteps) {
    if (step.FromVersion == fromVersion && step.ToVersion == toVersion) steps.push_back(step);
  }
  return steps;
}

// Where the steps from `current` lead; nothing if the schema's differences alone cover the rest of the way.
std::optional<int32_t> TOPSchemaMigrator::NextVersion(int32_t current, int32_t targetVersion) const {
  std::optional<int32_t> next;
  // Stays at the target unless a step begins after `current` and before the target. With current
  // 2, target 5 and steps that begin at 4 and 7, it ends as 4.
  int32_t firstLater = targetVersion;
  for (const TOPMigrationStepDef& step : FSteps) {
    if (step.FromVersion > current) firstLater = std::min(firstLater, step.FromVersion);
    if (step.FromVersion != current) continue;
    // Two steps from 2 to 3 are fine and both run; one from 2 to 3 beside one from 2 to 4 leaves
    // no single way on.
    if (next && *next != step.ToVersion)
      throw ELedra(Format(SErrMigrationAmbiguousStep, current, *next, step.ToVersion));
    next = step.ToVersion;
  }
  // Nothing begins here, yet a step begins further on. Stopping now would silently leave that step
  // out, so the chain is refused: with current 2, target 5 and a step from 4, the error names 2
  // and 4.
  if (!next && firstLater < targetVersion) throw ELedra(Format(SErrMigrationStepGap, current, firstLater));
  // Strict progress is also what makes the loop in BuildStepChain end.
  if (next && *next <= current) throw ELedra(Format(SErrMigrationStepBackwards, current, *next));
  if (next && *next > targetVersion)
    throw ELedra(Format(SErrMigrationStepOvershoot, current, *next, targetVersion));
  return next;
}

// Follows NextVersion from one version to the next and collects the steps between. The chain is
// empty if the database is already at the target or beyond it, and it may stop short of the target
// when no later step exists.
TOPMigrationStepArray TOPSchemaMigrator::BuildStepChain(int32_t fromVersion, int32_t targetVersion) const {
  const auto startsAtZero = [](const TOPMigrationStepDef& step) { return step.FromVersion == 0; };
  // Version 0 counts as 1 unless some step begins at 0. With steps 1 to 2 and 2 to 3, a database
  // at 0 then runs both; starting from 0 would be reported as a gap.
  int32_t current =
      fromVersion == 0 && std::none_of(FSteps.begin(), FSteps.end(), startsAtZero) ? 1 : fromVersion;
  TOPMigrationStepArray chain;
  while (current < targetVersion) {
    const std::optional<int32_t> next = NextVersion(current, targetVersion);
    if (!next) break;
    for (TOPMigrationStepDef& step : FindMatchingSteps(current, *next)) chain.push_back(std::move(step));
    current = *next;
  }
  return chain;
}

// Differences that the options exclude are left out silently, while those that the dialect or the
// narrowing rule holds back are logged. The rest keep their order.
TOPSchemaDiffArray TOPSchemaMigrator::FilterDiffs(const TOPSchemaDiffArray& differences,
                                                  const TOPDDLBuilder& builder,
                                                  TMigrateOptions options) const {
  TOPSchemaDiffArray kept;
  // The views point into `differences`, which must not change while the set is in use.
  std::set<std::pair<std::string_view, std::string_view>> spared;  // Columns that keep their wider type.
  for (const TOPSchemaDiffItem& item : differences) {
    if (!IsWanted(item.Kind, options)) continue;
    bool narrows = item.Kind == sdkAlterColumnType && item.Narrowing && !options.Contains(moAllowNarrowing);
    if (narrows) spared.emplace(item.TableName, item.ObjectName);
    // A builder that restates columns would bring the narrower type along with the nullability
    // change, so a column spared above is spared here too. This relies on the type difference of a
    // column coming before its nullability difference in the list.
    if (item.Kind == sdkAlterColumnNullable && builder.RestatesColumns()) {
      narrows = spared.contains({item.TableName, item.ObjectName});
    }
    std::string warning = Obstacle(item, builder);
    // An obstacle takes precedence over narrowing, because advice to set moAllowNarrowing would
    // not help where the dialect cannot make the change.
    if (warning.empty() && narrows) {
      warning = Format(
          "MigrateSchema: skipped narrowing change of column %s of table %s (%s): use moAllowNarrowing",
          item.ObjectName, item.TableName, item.Detail);
    }
    if (warning.empty()) {
      kept.push_back(item);
    } else {
      OPLogger().LogWarning(this, warning);
    }
  }
  return kept;
}

// Reads the live schema, compares it with the registries and turns the differences that pass the
// filter into SQL. It executes none of the statements; they go into `result`.
void TOPSchemaMigrator::ComputeSchemaDiffs(TDbConnection& connection, TMigrateOptions options,
                                           TOPMigrationResult& result) const {
  const auto builder = CreateDDLBuilder(connection);
  const TOPSchemaInfo schema = Reading(connection, [&] { return builder->IntrospectSchema(connection); });
  const std::string versionTable(MigrationTableName.empty() ? DefaultMigrationTableName : MigrationTableName);
  const TOPSchemaDiffArray found = TOPSchemaDiff::Compare(*Registry, *RelationRegistry, *M2MRegistry, schema,
                                                          builder.get(), {&versionTable, 1});
  const TOPSchemaDiffArray kept = FilterDiffs(found, *builder, options);
  OPLogger().LogInfo(nullptr, "MigrateSchema: %d diffs found, %d after filtering", found.size(), kept.size());
  // Counts the differences before filtering, so it can be above zero while no statement is
  // generated.
  result.DiffsFound = found.size();
  result.Statements = builder->GenerateMigrationSQL(kept, *Registry, *RelationRegistry, *M2MRegistry);
}

}  // namespace ledra
