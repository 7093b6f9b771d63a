/*
 * Hands schema work to a migrator: the one that was set, or else one that the manager creates on
 * first use and keeps. Creating, migrating and script generation run inside WithMigrator, which
 * lends the manager's registries for that call. RegisterMigration goes straight to the migrator
 * without this loan.
 */
#include <ledra/manager.h>

#include <kiv/core/scopeexit.h>

namespace ledra {
namespace {

// Only for one call: the migrator would not notice if a registry were replaced or destroyed later.
template <class TRegistry>
auto LendIfUnset(TRegistry*& slot, TRegistry& registry) {
  // The earlier pointer is remembered even if it was set, so the guard can put it back in either
  // case. `slot` refers to the migrator's own member and so outlives this function.
  TRegistry* const own = slot;
  if (own == nullptr) slot = &registry;
  return TScopeExit([&slot, own] { slot = own; });
}

template <class TAction>
auto WithMigrator(TOPManager& manager, const TAction& action) {
  TOPSchemaMigrator& migrator = manager.SchemaMigrator();
  // The guards need names: they must live until the action has returned or thrown, and then give
  // the slots back.
  const auto classes = LendIfUnset(migrator.Registry, manager.Registry());
  const auto relations = LendIfUnset(migrator.RelationRegistry, manager.RelationRegistry());
  const auto links = LendIfUnset(migrator.M2MRegistry, manager.M2MRegistry());
  return action(migrator);
}

}  // namespace

TOPSchemaMigrator& TOPManager::SchemaMigrator() {
  if (FMigrator) return *FMigrator;
  if (FOwnMigrator == nullptr) FOwnMigrator = std::make_unique<TOPSchemaMigrator>();
  return *FOwnMigrator;
}

void TOPManager::SetSchemaMigrator(TOPSchemaMigrator* migrator) {
  // Without this return, handing the manager its own migrator would destroy it in the next step
  // and then store a dangling pointer.
  if (migrator != nullptr && migrator == FOwnMigrator.get()) return;
  // Null leaves the manager's own migrator alive, so SchemaMigrator falls back to it. Setting
  // another one destroys it.
  if (migrator != nullptr) FOwnMigrator.reset();
  FMigrator.Reset(migrator);
}

void TOPManager::CreateSchema(TDbConnection& connection, TSQLCreateOptions options,
                              TSchemaCreateOptions parts) {
  WithMigrator(*this,
               [&](TOPSchemaMigrator& migrator) { migrator.CreateSchema(connection, options, parts); });
}

void TOPManager::RegisterMigration(int32_t fromVersion, int32_t toVersion, TOPMigrationStep step,
                                   std::string_view description) {
  SchemaMigrator().RegisterMigration(fromVersion, toVersion, std::move(step), description);
}

TOPMigrationResult TOPManager::MigrateSchema(TDbConnection& connection, int32_t targetVersion,
                                             TMigrateOptions options) {
  return WithMigrator(*this, [&](TOPSchemaMigrator& migrator) {
    return migrator.MigrateSchema(connection, targetVersion, options);
  });
}

TUTF8StringArray TOPManager::GenerateMigrationSQL(TDbConnection& connection, int32_t targetVersion,
                                                  TMigrateOptions options, TGenerateSQLOptions script) {
  return WithMigrator(*this, [&](TOPSchemaMigrator& migrator) {
    return migrator.GenerateMigrationSQL(connection, targetVersion, options, script);
  });
}

}  // namespace ledra
