// The manager's settings, and the look-ups that all its operations share.

#include <ledra/manager.h>

#include <kiv/db/query.h>

#include "manager/dblog.h"
#include "manager/interfaceprobe.h"
#include "manager/lazy.h"
#include "manager/statementcache.h"
#include "manager/undolog.h"

namespace ledra {

TOPManager::TOPManager(TComponent* owner)
    : TOPRegistryClient(owner),
      FLazyBindings(std::make_unique<TOPPointerMap>()),
      FLoadProbes(std::make_unique<TOPLoadProbes>()),
      FStatements(std::make_unique<TOPStatementCache>()),
      FUndo(std::make_unique<TOPUndoLog>()) {}

TOPManager::~TOPManager() {
  FLazyBindings->ForEachKey<TLazyBinding>([](TLazyBinding& binding) { binding.ForgetManager(); });
  if (FOptions.Contains(omoHookDBLog)) UnhookDBLog(*this);
}

void TOPManager::SetOptions(TLedraManagerOptions options) {
  if ((options - FOptions).Contains(omoHookDBLog)) HookDBLog(*this);
  if ((FOptions - options).Contains(omoHookDBLog)) UnhookDBLog(*this);
  FOptions = options;
  if (FHandler)
    FHandler->ResetConnectionOnRollbackError = options.Contains(omoResetConnectionOnRollbackError);
}

std::unique_ptr<TOPConnectionList> TOPManager::CreateConnections() const {
  return std::make_unique<TOPConnectionList>();
}

TOPConnectionList& TOPManager::Connections() {
  if (FConnections == nullptr) FConnections = CreateConnections();
  return *FConnections;
}

TDbConnection& TOPManager::ConnectionFor(TClass type) {
  constexpr std::string_view Method = "GetDefaultConnection";
  if (ConnectionResolver != nullptr) {
    if (TDbConnection* resolved = ConnectionResolver->ResolveConnection(type)) return *resolved;
  }
  const TOPConnectionList& connections = Connections();
  for (size_t i = 0; i < connections.Count(); ++i) {
    const TOPConnection& def = connections.GetConnection(i);
    if (!def.IsDefault()) continue;
    if (def.SingleConnection() == nullptr) RaiseError(Method, SErrDefaultConnectionNil);
    return *def.SingleConnection();
  }
  RaiseError(Method, SErrNoDefaultConnection);
}

const TPersisterDef& TOPManager::DefinitionOf(TClass type, std::string_view method) const {
  if (type == nullptr) RaiseError(method, SErrLoadNilClass);
  const TPersisterDef* def = Registry().FindPersister(type);
  if (def == nullptr) RaiseError(method, SErrNoPersisterForClass, type->Name());
  return *def;
}

const TOPFieldMap& TOPManager::KeyEntryOf(const TPersisterDef& def, std::string_view method) const {
  if (!def.HasKeyFields()) RaiseError(method, SErrLoadNoKeyFields, def.PersistedClass->Name());
  return *def.FieldMap()->FindPrimaryKeyField();
}

IOPPersistenceState& TOPManager::StateOf(TObject& object, std::string_view method) const {
  auto* stateful = dynamic_cast<IOPPersistenceState*>(&object);
  if (stateful == nullptr) RaiseError(method, SErrNoStateSupport, object.ClassName());
  return *stateful;
}

TParam TOPManager::KeyValueOf(const TObject& object, std::string_view method) const {
  const TPersisterDef& def = DefinitionOf(ClassOf(object), method);
  const TOPFieldMap& entry = KeyEntryOf(def, method);
  TParam key;
  CreatePersister(def, method)->PersistProperty(object, entry, key);
  return key;
}

std::unique_ptr<TOPPersister> TOPManager::CreatePersister(const TPersisterDef& def,
                                                          std::string_view method) const {
  if (def.PersisterClass == nullptr)
    RaiseError(method, SErrNoPersisterClassForClass, def.PersistedClass->Name());
  return def.PersisterClass->Create();
}

void TOPManager::RunQuery(TDbQuery& query, std::string_view method) const {
  try {
    query.Open();
  } catch (const EDatabaseError& error) {
    RaiseDBError(error, method, SErrExecutorExecFailed, error.what());
  }
}

// Firebird reports a row that a concurrent transaction has changed, or still holds, as an update conflict
// ("deadlock; update conflicts with concurrent update"), instead of finding no row of the old version.
void TOPManager::RunVersionedQuery(TDbQuery& query, std::string_view method, const TObject& object) const {
  const TSQLDialect dialect = SQLBuilder().SQLDialect();
  try {
    query.Open();
  } catch (const EDbServerError& error) {
    const bool isConflict = (dialect == dFirebird || dialect == dFirebird3) && error.SQLState == "40001";
    if (isConflict) RaiseConflict(&error, method, object);
    RaiseDBError(error, method, SErrExecutorExecFailed, error.what());
  } catch (const EDatabaseError& error) {
    RaiseDBError(error, method, SErrExecutorExecFailed, error.what());
  }
}

void TOPManager::RaiseConflict(const std::exception* cause, std::string_view method,
                               const TObject& object) const {
  RaiseErrorOf(ExceptionClass<ELedraConcurrencyConflict>, cause, method, SErrConcurrencyConflict,
               object.ClassName());
}

void TOPManager::AttachChangeTracker(TComponent& tracker) {
  FTrackerComponent.Reset(&tracker);
  FTracker = dynamic_cast<IOPChangeTracker*>(&tracker);
}

bool TOPManager::GetObjectChanges(TObject& object, const TOPFieldMapList& fieldMap,
                                  TUTF8StringArray& names) const {
  names.clear();
  return Tracker() != nullptr && Tracker()->GetChanges(object, fieldMap, names);
}

bool TOPManager::GetDirtyFields(TObject& object, TUTF8StringArray& names) const {
  names.clear();
  const TPersisterDef* def = Registry().FindPersister(ClassOf(object));
  return def != nullptr && GetObjectChanges(object, *def->FieldMap(), names);
}

bool TOPManager::GetDirtyFields(TObject& object, TStrings& names) const {
  TUTF8StringArray changed;
  const bool isTracked = GetDirtyFields(object, changed);
  for (const std::string& name : changed) names.Add(name);
  return isTracked;
}

void TOPManager::CaptureObjectSnapshot(TObject& object, const TOPFieldMapList& fieldMap) {
  if (Tracker() == nullptr) return;
  TouchObject(object);
  Tracker()->Capture(object, fieldMap);
}

void TOPManager::DiscardObjectSnapshot(TObject& object) {
  if (Tracker() == nullptr) return;
  TouchObject(object);
  Tracker()->Discard(object);
}

void TOPManager::PurgeAllSnapshots() {
  if (Tracker() != nullptr) Tracker()->PurgeAll();
}

void TOPManager::TouchObject(TObject& object) {
  if (FHandler) FUndo->Touch(object, Tracker()->TracksUnobserved());
}

}  // namespace ledra
