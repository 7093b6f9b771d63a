// The manager, through which objects are loaded, saved and deleted.
//
// Each operation is a transaction, or part of the one that BeginTransaction has opened. If that is rolled
// back, what the manager wrote into objects is undone too: keys, versions, audit stamps, delete marks and
// states.
//
// Its own errors are ELedra. Those of the layers below and of handlers pass through, and each is logged once.
// A manager, its connections and its objects are for one thread at a time.

#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/reflect/varrec.h>
#include <ledra/audit.h>
#include <ledra/changetracking.h>
#include <ledra/connectionlist.h>
#include <ledra/criteria.h>
#include <ledra/listreg.h>
#include <ledra/m2m.h>
#include <ledra/migration.h>
#include <ledra/relations.h>
#include <ledra/sql.h>
#include <ledra/state.h>
#include <ledra/transaction.h>

namespace kiv {
class TDbQuery;
}

namespace ledra {

class TOPPointerMap;
struct TOPLoadProbes;
class TOPStatementCache;
class TOPUndoLog;

enum TLedraManagerOption : uint8_t {
  omoRawCriteriaSoftDeleteFilter,     // A load by where text leaves soft-deleted rows out, like the others.
  omoHookDBLog,                       // Logs what every connection of the process does, as lkSQL.
  omoResetConnectionOnRollbackError,  // Reopens a connection whose rollback has failed.
};
using TLedraManagerOptions = TSet<TLedraManagerOption>;

enum TOPDeleteCheck : uint8_t {
  dckVersion,       // The row must still have the object's version.
  dckRowsAffected,  // A delete that finds no such row raises.
};
using TOPDeleteChecks = TSet<TOPDeleteCheck>;

using TOPSaveEvent = std::function<void(TObject& sender, TObject& object, TObjectPersistenceState state)>;
using TOPObjectEvent = std::function<void(TObject& sender, TObject& object)>;

// A descendant that overrides one overload must keep the others in sight: `using TOPManager::Load;`.
class TOPManager : public TOPRegistryClient,
                   public IOPChangeTrackerHost,
                   public TOPSingleton<TOPManager, ssManager> {
 public:
  explicit TOPManager(TComponent* owner = nullptr);

  // Rolls back a transaction that is still open, but leaves its objects as they are.
  ~TOPManager() override;

  // ---- Settings ----

  IOPConnectionResolver* ConnectionResolver = nullptr;  // Borrowed.
  TOPAuditInfo AuditInfo{this};
  TOPDeleteChecks DeleteChecks{dckVersion, dckRowsAffected};

  // These two are read when the outermost transaction begins.
  TOPActiveTransactionPolicy ActiveTransactionPolicy = atpRaise;
  TOPPartialCommitEvent OnPartialCommit;

  // These run inside the operation's transaction, and an exception fails the operation. What AfterLoad
  // changes does not count as changed.
  TOPSaveEvent BeforeSave;
  TOPSaveEvent AfterSave;
  TOPObjectEvent AfterLoad;
  TOPObjectEvent BeforeDelete;
  TOPObjectEvent AfterDelete;

  TLedraManagerOptions Options() const { return FOptions; }
  void SetOptions(TLedraManagerOptions options);

  TOPConnectionList& Connections();

  // What the resolver says, or else the SingleConnection of the default definition. Raises if there is none.
  TDbConnection& ConnectionFor(TClass type);
  TDbConnection& GetDefaultConnection() { return ConnectionFor(nullptr); }
  TDbConnection& JunctionConnection(const TOPManyToManyDef& link) { return ConnectionFor(link.ClassA); }

  // Each is the one that was set, for as long as it lives; otherwise the shared one. The builder's dialect
  // must be that of the connections. Do not change a mapping or the builder's driver during a transaction.
  TOPSQLBuilder& SQLBuilder() const { return FBuilder ? *FBuilder : OPSQLBuilder(); }
  void SetSQLBuilder(TOPSQLBuilder* builder) { FBuilder.Reset(builder); }
  TOPRelationRegistry& RelationRegistry() const { return FRelations ? *FRelations : OPRelationRegistry(); }
  void SetRelationRegistry(TOPRelationRegistry* relations) { FRelations.Reset(relations); }
  TOPManyToManyRegistry& M2MRegistry() const { return FLinks ? *FLinks : OPM2MRegistry(); }
  void SetM2MRegistry(TOPManyToManyRegistry* links) { FLinks.Reset(links); }

  // ---- Loading ----
  //
  // A loaded object is opsClean, and its lazy members are ready to load. Soft-deleted rows are left out. A
  // list is any object that OPListRegistry has a manipulator for; what it holds already is left alone.

  // Fills an object from the row with its key. With `keyOnly` it only finds the row, and becomes opsKey.
  // Where TryLoad gives false, Load raises. A null persister means the class's own.
  virtual bool TryLoad(TObject& object, bool keyOnly = false, TOPPersister* persister = nullptr);
  virtual void Load(TObject& object, bool keyOnly = false, TOPPersister* persister = nullptr);

  // These append the rows that match. The where text is SQL that runs as it is, so never build it from
  // outside input; empty text matches all rows.
  virtual void Load(TObject& list, TClass type, std::string_view whereText = {});
  virtual void Load(TObject& list, TClass type, const TOPCriteria& criteria);

  template <class T>
  void Load(TObject& list, const auto&... condition) {
    Load(list, ClassOf<T>(), condition...);
  }

  // These run a SELECT of your own, which must give every mapped column. For an object, no row is an error.
  // Arguments are names and values in turn: {"id", 7, "name", "x"}.
  virtual void LoadSQL(TObject& object, std::string_view sql, const TParams& params);
  virtual void LoadSQL(TObject& object, std::string_view sql, TVarRecList arguments = {});
  virtual void LoadSQL(TObject& list, TClass type, std::string_view sql, const TParams& params);
  virtual void LoadSQL(TObject& list, TClass type, std::string_view sql, TVarRecList arguments = {});

  // ---- Saving and deleting ----

  // Inserts an object that is opsNew and updates one that is opsUpdate; any other state is an error. Raises
  // ELedraConcurrencyConflict if the row no longer has the object's version, and ELedra for text longer than
  // its member's size. An object in which the tracker finds no change is not written, and stays opsUpdate.
  //
  // Given a list, it saves those of its items, deletes the ones that are opsDelete and passes over the rest:
  // all of them or none. Children are not saved with their parent.
  virtual void Save(TObject& object);
  virtual void Save(TObject& object, TObjectPersistenceState state);
  virtual void Save(TObject& object, TObjectPersistenceState state, TOPPersister& persister);

  // Deletes the row after its children and its links; or, if the class has a soft-delete column, marks it and
  // those of its children that have one. Children go by SQL: their objects and handlers hear nothing. Under
  // dckRowsAffected, a row of another version raises ELedraConcurrencyConflict.
  virtual void Delete(TObject& object);

  // ---- Children and associations ----
  //
  // These clear a list and fill it. A relation's list property is the one that it names, or else LineList for
  // the class TLine.

  virtual void LoadChildren(TObject& parent, std::string_view propertyName);
  virtual void LoadChildren(TObject& parent, TClass childClass, std::string_view propertyName);
  virtual void LoadChildren(TObject& parent, TClass childClass, TObject& list);
  virtual void LoadChildren(TObject& parent, TObject& list);  // For a parent with one relation.

  // Passes over relations for which the parent holds no list.
  virtual void LoadAllChildren(TObject& parent);

  virtual void LoadAssociations(TObject& owner, std::string_view propertyName);
  virtual void LoadAssociations(TObject& owner, TClass otherClass, std::string_view propertyName);
  virtual void LoadAssociations(TObject& owner, TClass otherClass, TObject& list);

  // Adding a link that exists raises; removing one that does not is no error.
  virtual void AddAssociation(const TObject& a, const TObject& b);
  virtual void RemoveAssociation(const TObject& a, const TObject& b);

  // How many lazy members would load through this manager. Reading one after it is gone raises ELedra.
  size_t LazyBindingCount() const;

  // ---- Transactions ----
  //
  // They nest. An inner Rollback or a failed operation dooms the whole, and the outermost Commit then raises;
  // but a row that is not found and a link that exists do not. Only a TPersistent is restored after its own
  // operation has ended, since the manager cannot know whether any other object still lives. A commit that
  // the engine refuses, or that loses its server, raises ELedraTransaction, or ELedraPartialCommit once
  // another connection has committed.

  virtual void BeginTransaction();
  virtual void Commit();
  virtual void Rollback();
  virtual bool InTransaction() const { return FHandler != nullptr; }

  // Makes a connection part of the transaction, if one is open.
  void RegisterConnectionForTransaction(TDbConnection& connection);

  // ---- Schemas ----

  // The one that was set, for as long as it lives; otherwise one of the manager's own.
  TOPSchemaMigrator& SchemaMigrator();
  void SetSchemaMigrator(TOPSchemaMigrator* migrator);

  const std::string& MigrationTableName() { return SchemaMigrator().MigrationTableName; }
  void SetMigrationTableName(std::string_view name) { SchemaMigrator().MigrationTableName = name; }

  // These are the migrator's, which is lent the manager's registries where it has none.
  virtual void CreateSchema(TDbConnection& connection, TSQLCreateOptions options = {},
                            TSchemaCreateOptions parts = WholeSchema);
  virtual void RegisterMigration(int32_t fromVersion, int32_t toVersion, TOPMigrationStep step,
                                 std::string_view description = {});
  virtual TOPMigrationResult MigrateSchema(TDbConnection& connection, int32_t targetVersion,
                                           TMigrateOptions options = {});
  virtual TUTF8StringArray GenerateMigrationSQL(TDbConnection& connection, int32_t targetVersion,
                                                TMigrateOptions options = {},
                                                TGenerateSQLOptions script = {});

  // ---- Change tracking; without a tracker these do nothing ----

  void AttachChangeTracker(TComponent& tracker) override;
  void DetachChangeTracker() override { FTrackerComponent.Reset(); }
  TComponent* AttachedChangeTracker() const override { return FTrackerComponent.Get(); }

  // The properties that have changed since the object was loaded or saved. False if it is not tracked.
  bool GetDirtyFields(TObject& object, TUTF8StringArray& names) const;
  bool GetDirtyFields(TObject& object, TStrings& names) const;  // Appends.
  bool GetObjectChanges(TObject& object, const TOPFieldMapList& fieldMap, TUTF8StringArray& names) const;

  void CaptureObjectSnapshot(TObject& object, const TOPFieldMapList& fieldMap);
  void DiscardObjectSnapshot(TObject& object);
  void PurgeAllSnapshots();

  // Raises, naming `method`, if the definition has no persister class.
  std::unique_ptr<TOPPersister> CreatePersister(const TPersisterDef& def, std::string_view method) const;

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedra>; }

 protected:
  // Called when the list is first used.
  virtual std::unique_ptr<TOPConnectionList> CreateConnections() const;

  // What a where text must not hold.
  virtual std::span<const std::string_view> GetUnsafeCriteriaPatterns() const;

  // These call the handlers.
  virtual void DoBeforeSave(TObject& object, TObjectPersistenceState state);
  virtual void DoAfterSave(TObject& object, TObjectPersistenceState state);
  virtual void DoAfterLoad(TObject& object);
  virtual void DoBeforeDelete(TObject& object);
  virtual void DoAfterDelete(TObject& object);

  virtual void DoSaveList(TObject& list, const TOPListManipulator& manipulator);
  virtual TDateTime GetTimestamp() const;

  // An insert stamps the foUpdatedAt and foUpdatedBy entries only if they have foRequired.
  virtual void ApplyAuditFields(TObject& object, TObjectPersistenceState state,
                                const TOPFieldMapList& fieldMap);

  // The condition that a row is not soft-deleted; empty for a class without such a column.
  virtual std::string GetSoftDeleteFilter(const TOPFieldMapList& fieldMap, std::string_view alias = {}) const;

  virtual std::string BuildKeySelectSQL(const TPersisterDef& def) const;
  virtual std::string BuildKeySelectSQL(const TPersisterDef& def, const TOPFieldMapList& fields) const;
  virtual std::string BuildCriteriaSelectSQL(const TPersisterDef& def, const TOPCriteria& criteria) const;

  // In these two, the owner's key is ":ledra_parentkey".
  virtual std::string BuildChildrenSQL(const TPersisterDef& child, std::string_view foreignKey) const;
  virtual std::string BuildAssociationsSQL(const TPersisterDef& target, std::string_view junctionTable,
                                           std::string_view ownerColumn, std::string_view otherColumn) const;

 private:
  class TCascade;
  class TDeletion;
  class TJunctionRow;
  class TLazyBinding;
  struct TListLoad;

  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrManagerCreated); }

  // These raise, naming `method`, for what is missing.
  const TPersisterDef& DefinitionOf(TClass type, std::string_view method) const;
  const TOPFieldMap& KeyEntryOf(const TPersisterDef& def, std::string_view method) const;
  IOPPersistenceState& StateOf(TObject& object, std::string_view method) const;
  TParam KeyValueOf(const TObject& object, std::string_view method) const;

  // The frames of operations.
  template <class TWork>
  void RunInTransaction(std::string_view operation, const TWork& work, bool withUndo = false);
  template <class TWork>
  void RunWithUndo(std::string_view operation, const TWork& work);
  template <class TArguments>
  void TraceBegin(std::string_view operation, const TArguments& arguments) const;
  void TraceEnd(std::string_view operation) const;
  void LogOperationFailure(std::string_view operation);
  void RollbackAfterError(std::string_view operation);
  [[noreturn]] void RaiseOperationError(std::string_view operation, std::string_view text);
  void EndTransaction(bool restore, const TOPConnectionArray& committed = {});
  void BeginWrite(TObject& object, const TOPFieldMapList& fieldMap, TDbConnection& connection);
  void RunQuery(TDbQuery& query, std::string_view method) const;
  // For an UPDATE or DELETE that tests the version: an update conflict that the engine reports raises the
  // conflict error that a row of another version would.
  void RunVersionedQuery(TDbQuery& query, std::string_view method, const TObject& object) const;
  [[noreturn]] void RaiseConflict(const std::exception* cause, std::string_view method,
                                  const TObject& object) const;

  TListLoad PrepareListLoad(TObject& list, TClass type, std::string_view method) const;
  void RunListLoad(const TListLoad& load, std::string_view sql, TDbConnection& connection,
                   const TParams* params);
  bool ClearForOwner(const TListLoad& load, const TObject& owner, TParams& params) const;
  void FinishLoadedObject(TObject& object, const TOPFieldMapList& fieldMap);
  void InitLazyFields(TObject& object);

  void DoSave(TObject& object, TObjectPersistenceState state, TOPPersister& persister);
  void Insert(TObject& object, const TPersisterDef& def, TOPPersister& persister, TDbConnection& connection);
  bool Update(TObject& object, const TPersisterDef& def, TOPPersister& persister, TDbConnection& connection);
  void ExecuteUpdate(TObject& object, const TOPFieldMapList& fields, std::string_view sql,
                     TOPPersister& persister, TDbConnection& connection);
  void WriteAuditUser(TObject& object, const TOPFieldMap& entry, std::string_view optionName) const;

  const TOPRelationDef& RelationTo(const TObject& parent, TClass childClass) const;
  const TOPRelationDef& RelationFor(const TObject& parent, std::string_view propertyName) const;
  TObject& ChildListOf(const TObject& parent, std::string_view propertyName) const;
  TListLoad CheckLoadChildren(const TObject& parent, const TOPRelationDef& relation, TObject& list) const;
  void DoLoadChildren(const TObject& parent, const TOPRelationDef& relation, TObject& list);

  const TOPManyToManyDef& LinkBetween(TClass one, TClass other, std::string_view method) const;
  TOPManyToManyDefArray LinksOfProperty(TClass owner, std::string_view propertyName) const;
  TObject& AssociationListOf(const TObject& owner, std::string_view propertyName) const;
  void DoLoadAssociations(const TObject& owner, const TOPManyToManyDef& link, TObject& list);

  IOPChangeTracker* Tracker() const { return FTrackerComponent ? FTracker : nullptr; }
  void TouchObject(TObject& object);

  TLedraManagerOptions FOptions{omoRawCriteriaSoftDeleteFilter, omoResetConnectionOnRollbackError};
  std::unique_ptr<TOPConnectionList> FConnections;
  TComponentLink<TOPSQLBuilder> FBuilder;
  TComponentLink<TOPRelationRegistry> FRelations;
  TComponentLink<TOPManyToManyRegistry> FLinks;
  TComponentLink<TOPSchemaMigrator> FMigrator;
  std::unique_ptr<TOPSchemaMigrator> FOwnMigrator;
  TComponentLink<TComponent> FTrackerComponent;
  IOPChangeTracker* FTracker = nullptr;  // The same object, while that link holds.

  std::unique_ptr<TOPPointerMap> FLazyBindings;
  std::unique_ptr<TOPLoadProbes> FLoadProbes;
  std::unique_ptr<TOPStatementCache> FStatements;
  std::unique_ptr<TOPUndoLog> FUndo;
  std::unique_ptr<TTransactionHandler> FHandler;  // Null outside a transaction.
  std::exception_ptr FLoggedError;                // Kept alive, so that no other can take its address.
};

// The manager of the process, created on first use.
inline TOPManager& OPManager() { return TOPManager::Instance(); }

// "(a) AND (b)", without the conditions that are empty.
std::string CombineWhere(std::initializer_list<std::string_view> conditions);

// Names and values in turn, as parameters. Raises ELedra if they are not.
TParams ArgsToParams(TVarRecList arguments);

}  // namespace ledra
