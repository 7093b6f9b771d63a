// Inserting and updating, with versions and audit stamps.

#include <algorithm>
#include <optional>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <ledra/executor.h>

#include "manager/interfaceprobe.h"
#include "manager/members.h"
#include "manager/operation.h"
#include "manager/statementcache.h"

namespace ledra {
namespace {

constexpr std::string_view Method = "Save";

// The entries that an update of the `changed` properties writes or needs.
std::unique_ptr<TOPFieldMapList> NarrowedFields(const TOPFieldMapList& fieldMap, TUTF8StringArray changed) {
  // The stamps are written after the tracker has compared the object, so it cannot have listed
  // them as changed; they are added by hand.
  for (const TOPFieldMap& entry : fieldMap) {
    if (entry.Has(foUpdatedAt) || entry.Has(foUpdatedBy)) changed.push_back(entry.PropertyName());
  }
  return BuildChangedFieldMapList(fieldMap, changed);
}

}  // namespace

// Takes the state from the object itself. The overloads nest their frames, and the undo log counts
// the depth, so its work is done when the outermost frame ends.
void TOPManager::Save(TObject& object) {
  if (const TOPListManipulator* manipulator = OPListRegistry().FindManipulator(ClassOf(object))) {
    TraceBegin(Method, [&] {
      return Format("list %s, %d items", object.ClassName(), manipulator->ItemCount(object));
    });
    DoSaveList(object, *manipulator);
    return Logger().LogTrace(this, "Save: end (list)");
  }
  const IOPPersistenceState& stateful = StateOf(object, Method);
  TraceBegin(Method, [&] { return object.ClassName(); });
  RunWithUndo(Method, [&] { Save(object, stateful.GetPersistenceState()); });
  TraceEnd(Method);
}

void TOPManager::Save(TObject& object, TObjectPersistenceState state) {
  const std::unique_ptr<TOPPersister> persister =
      CreatePersister(DefinitionOf(ClassOf(object), Method), Method);
  RunWithUndo(Method, [&] { Save(object, state, *persister); });
}

void TOPManager::Save(TObject& object, TObjectPersistenceState state, TOPPersister& persister) {
  RunWithUndo(Method, [&] { DoSave(object, state, persister); });
}

// One frame surrounds the loop, so an item that fails also undoes the items saved before it.
void TOPManager::DoSaveList(TObject& list, const TOPListManipulator& manipulator) {
  RunWithUndo(Method, [&] {
    // The count is read once, so items that a handler appends meanwhile are not visited.
    for (size_t i = 0, count = manipulator.ItemCount(list); i < count; ++i) {
      TObject& item = manipulator.GetItem(list, i);
      const IOPPersistenceState* stateful = FLoadProbes->State(item);
      // An item without a persistence state counts as clean and is skipped.
      const TObjectPersistenceState state = stateful != nullptr ? stateful->GetPersistenceState() : opsClean;
      if (state == opsNew || state == opsUpdate) Save(item, state);
      if (state == opsDelete) Delete(item);
    }
  });
}

void TOPManager::DoSave(TObject& object, TObjectPersistenceState state, TOPPersister& persister) {
  const TPersisterDef& def = DefinitionOf(ClassOf(object), Method);
  TDbConnection& connection = ConnectionFor(def.PersistedClass);
  // This must come before the handler and the stamps, because it records the values to which a
  // rollback returns.
  BeginWrite(object, *def.FieldMap(), connection);
  DoBeforeSave(object, state);
  if (state == opsNew) {
    Insert(object, def, persister, connection);
  } else if (state != opsUpdate) {
    RaiseError(Method, SErrUnsupportedPersistenceState, int{state});
  } else if (!Update(object, def, persister, connection)) {
    // An unchanged object ends here: BeforeSave has run, but AfterSave does not, and state and
    // snapshot stay as they were.
    return;
  }
  // The handler still finds the old state on the object, and what it changes in mapped members is
  // there when the snapshot is captured.
  DoAfterSave(object, state);
  if (IOPPersistenceState* stateful = FLoadProbes->State(object)) stateful->SetPersistenceState(opsClean);
  CaptureObjectSnapshot(object, *def.FieldMap());
}

void TOPManager::Insert(TObject& object, const TPersisterDef& def, TOPPersister& persister,
                        TDbConnection& connection) {
  const TOPFieldMapList& fields = *def.FieldMap();
  // Stamps and version are set in the object first, since the executor takes the column values
  // from there.
  ApplyAuditFields(object, opsNew, fields);
  if (const TOPFieldMap* version = fields.FindVersionField()) ApplyInitialVersion(object, *version);

  const TOPSQLBuilder& builder = SQLBuilder();
  // The reference survives later additions to the cache, because a std::map does not move its
  // elements.
  const std::string& sql = FStatements->Get(TOPStatementCache::TKind::Insert, def, builder);
  // A mapping with both an auto-increment column and generated fields takes this first branch.
  if (fields.FindByOption(foAutoInc) != nullptr) {
    OPExecutor().ExecuteSQLAutoInc(object, persister, fields, sql, &connection, &builder);
  } else if (std::ranges::any_of(fields.AsArray(), [](auto* entry) { return IsGeneratedField(*entry); })) {
    OPExecutor().ExecuteSQLWithGeneration(object, persister, fields, sql, &connection, &builder);
  } else {
    OPExecutor().ExecuteSQL(object, persister, fields, sql, &connection, &builder);
  }
}

// False if the tracker finds the object unchanged.
bool TOPManager::Update(TObject& object, const TPersisterDef& def, TOPPersister& persister,
                        TDbConnection& connection) {
  const TOPFieldMapList& fieldMap = *def.FieldMap();
  TUTF8StringArray changed;
  // Untracked objects get the full update statement; for tracked ones, `changed` receives the
  // names of the properties that differ.
  const bool isTracked = GetObjectChanges(object, fieldMap, changed);
  // Tested before the audit fields are applied, so an unchanged object gets no new stamp.
  if (isTracked && changed.empty()) return false;
  ApplyAuditFields(object, opsUpdate, fieldMap);

  const std::unique_ptr<TOPFieldMapList> narrowed =
      isTracked ? NarrowedFields(fieldMap, std::move(changed)) : nullptr;
  const TOPFieldMapList& fields = isTracked ? *narrowed : fieldMap;
  // With no column to update there is no statement to run, yet the save counts as done and DoSave
  // goes on to AfterSave.
  if (fields.FindByOption(foInUpdate) == nullptr) return true;
  // The narrowed statement depends on what has changed, so it is built each time; the full one
  // comes from the cache.
  const std::string sql = isTracked ? SQLBuilder().GetUpdateSQL(def.GetTableName(), fields.AsArray())
                                    : FStatements->Get(TOPStatementCache::TKind::Update, def, SQLBuilder());
  ExecuteUpdate(object, fields, sql, persister, connection);
  return true;
}

// Guards against lost updates when the mapping has a version. If the object holds 7, the statement
// sets 8 where the row still has 7. If somebody else has already made it 8, or deleted the row, no
// row matches and a conflict is raised.
void TOPManager::ExecuteUpdate(TObject& object, const TOPFieldMapList& fields, std::string_view sql,
                               TOPPersister& persister, TDbConnection& connection) {
  const TOPSQLBuilder& builder = SQLBuilder();
  const TOPFieldMap* version = fields.FindVersionField();
  if (version == nullptr)
    return OPExecutor().ExecuteSQL(object, persister, fields, sql, &connection, &builder);

  // The condition is appended with AND, so `sql` must already end in a WHERE clause.
  TDbQuery query(connection, Concat(sql, " AND (", VersionCondition(builder, *version), ")"));
  // The old version has to be taken before the next line advances the member; BindMembers then
  // binds the new one.
  query.ParamByName(OldVersionParam).SetValue(ReadVersion(object, *version));
  AdvanceVersion(object, *version);
  BindMembers(query.Params(), object, fields, persister, builder, this);
  RunVersionedQuery(query, Method, object);
  if (query.RowsAffected() == 0) RaiseConflict(nullptr, Method, object);
}

TDateTime TOPManager::GetTimestamp() const { return AuditInfo.TimestampKind == tkUTC ? NowUtc() : Now(); }

void TOPManager::ApplyAuditFields(TObject& object, TObjectPersistenceState state,
                                  const TOPFieldMapList& fieldMap) {
  // Read once at the first stamp that needs it, so the created and updated times of a new object
  // are equal.
  std::optional<TDateTime> now;
  for (const TOPFieldMap* entry : fieldMap.AsArray()) {
    const bool creates = state == opsNew;
    // An insert fills the updated stamps only where the field is required; otherwise they keep
    // their value until the first update.
    const bool updates = !creates || entry->Has(foRequired);
    if ((creates && entry->Has(foCreatedAt)) || (updates && entry->Has(foUpdatedAt))) {
      if (!now) now = GetTimestamp();
      WriteMoment(object, *entry, *now);
    }
    if (creates && entry->Has(foCreatedBy)) WriteAuditUser(object, *entry, "foCreatedBy");
    if (updates && entry->Has(foUpdatedBy)) WriteAuditUser(object, *entry, "foUpdatedBy");
  }
}

// Text members take the user as it is. Integer members need a number within their range: " 42 " is
// trimmed and gives 42, while "200" raises for a member that ends at 127.
void TOPManager::WriteAuditUser(TObject& object, const TOPFieldMap& entry,
                                std::string_view optionName) const {
  constexpr std::string_view Audit = "ApplyAuditFields";
  const std::string& name = entry.PropertyName();
  // A missing user raises, so a row is not written with its user column left unfilled.
  if (AuditInfo.UserIDKind == ukNone) RaiseError(Audit, SErrAuditUserNotSet, name, optionName);
  std::string user = AuditInfo.UserAsText();
  if (HoldsText(entry)) return WriteText(object, entry, std::move(user));
  if (!HoldsInteger(entry)) RaiseError(Audit, SErrAuditUserConversion, name, "unsupported property type");

  const TTypeInfo& type = entry.Member(object).ValueType();
  int64_t id = 0;
  if (!TryParseInt(Trim(user), id) || id < type.Min || id > type.Max) {
    RaiseError(Audit, SErrAuditUserConversion, name,
               Format("\"%s\" is no integer from %d to %d", user, type.Min, type.Max));
  }
  WriteInteger(object, entry, id);
}

// An exception from the handler passes through the surrounding frame, so it stops the save and
// rolls it back.
void TOPManager::DoBeforeSave(TObject& object, TObjectPersistenceState state) {
  if (BeforeSave) BeforeSave(*this, object, state);
}

void TOPManager::DoAfterSave(TObject& object, TObjectPersistenceState state) {
  if (AfterSave) AfterSave(*this, object, state);
}

}  // namespace ledra
