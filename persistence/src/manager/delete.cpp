#include <kiv/core/text.h>

#include "manager/cascade.h"
#include "manager/members.h"
#include "manager/operation.h"

namespace ledra {

// The deletion of one object. Constructing it checks what can be checked without the database.
class TOPManager::TDeletion {
 public:
  TDeletion(TOPManager& manager, TObject& object, const TPersisterDef& def)
      : FManager(manager),
        FBuilder(manager.SQLBuilder()),
        FObject(object),
        FDef(def),
        FFields(*def.FieldMap()),
        FMark(FFields.FindSoftDeleteField()),
        FVersion(manager.DeleteChecks.Contains(dckVersion) ? FFields.FindVersionField() : nullptr),
        FConnection(manager.ConnectionFor(def.PersistedClass)),
        FCascade(manager, FConnection, FMark != nullptr),
        FCascades(FCascade.IsNeeded(def.PersistedClass)),
        FSQL(BuildSQL()),
        FPersister(manager.CreatePersister(def, DeleteMethod)) {
    if (FCascades && HasCompositeKey(FFields))
      manager.RaiseError(DeleteMethod, SErrCascadeCompositeKey, object.ClassName());
  }

  void Run() {
    FManager.BeginWrite(FObject, FFields, FConnection);
    FManager.DoBeforeDelete(FObject);
    if (FCascades && !IsSilentlyStale())
      FCascade.Run(FDef.PersistedClass, FManager.KeyValueOf(FObject, DeleteMethod));
    DeleteRow();
    FManager.DoAfterDelete(FObject);
    FManager.DiscardObjectSnapshot(FObject);
  }

 private:
  // What the row must satisfy beside having the key.
  std::string AliveCondition() const { return FManager.GetSoftDeleteFilter(FFields); }
  std::string SameVersionCondition() const {
    return FVersion != nullptr ? VersionCondition(FBuilder, *FVersion) : "";
  }

  std::string BuildSQL() const {
    const std::string table = FDef.GetTableName();
    const std::string sql = FMark != nullptr ? FBuilder.GetSoftDeleteSQL(table, FFields.AsArray(), *FMark)
                                             : FBuilder.GetDeleteSQL(table, FFields.AsArray());
    const std::string more = CombineWhere({AliveCondition(), SameVersionCondition()});
    return more.empty() ? sql : Concat(sql, " AND ", more);
  }

  TDbQuery RowQuery(std::string_view sql) const {
    TDbQuery query(FConnection, sql);
    BindMembers(query.Params(), FObject, FFields, *FPersister, FBuilder);
    if (FVersion != nullptr) query.ParamByName(OldVersionParam).SetValue(ReadVersion(FObject, *FVersion));
    return query;
  }

  // Where a stale row raises no error, nothing would bring its children back, so it is looked for first.
  bool IsSilentlyStale() const {
    if (FVersion == nullptr || FManager.DeleteChecks.Contains(dckRowsAffected)) return false;
    const std::string table = FDef.GetTableName();
    const std::string where = CombineWhere(
        {FBuilder.GetWhereKey(table, FFields.AsArray()), SameVersionCondition(), AliveCondition()});
    TDbQuery query =
        RowQuery(Concat("SELECT 1 FROM ", FBuilder.Identifier(table, itTable), " WHERE ", where));
    FManager.RunQuery(query, DeleteMethod);
    return query.Eof();
  }

  void DeleteRow() {
    const TDateTime now = FManager.GetTimestamp();
    TDbQuery query = RowQuery(FSQL);
    if (FMark != nullptr) SetSoftDeleteParam(query.ParamByName(LedraSoftDeleteParam), *FMark, now);
    if (FVersion != nullptr) {
      FManager.RunVersionedQuery(query, DeleteMethod, FObject);
    } else {
      FManager.RunQuery(query, DeleteMethod);
    }
    if (query.RowsAffected() == 0 && FManager.DeleteChecks.Contains(dckRowsAffected)) {
      if (FVersion != nullptr) FManager.RaiseConflict(nullptr, DeleteMethod, FObject);
      FManager.RaiseError(DeleteMethod, SErrDeleteNotFound, FObject.ClassName());
    }
    if (FMark != nullptr && FMark->PropertyKind() == tkFloat) WriteMoment(FObject, *FMark, now);
    if (FMark != nullptr && FMark->PropertyKind() == tkBoolean) WriteInteger(FObject, *FMark, 1);
  }

  TOPManager& FManager;
  const TOPSQLBuilder& FBuilder;
  TObject& FObject;
  const TPersisterDef& FDef;
  const TOPFieldMapList& FFields;
  const TOPFieldMap* FMark;     // Null for a hard delete.
  const TOPFieldMap* FVersion;  // Null if it is not checked.
  TDbConnection& FConnection;
  TCascade FCascade;
  bool FCascades;
  std::string FSQL;
  std::unique_ptr<TOPPersister> FPersister;
};

void TOPManager::Delete(TObject& object) {
  IOPPersistenceState& stateful = StateOf(object, DeleteMethod);
  const TPersisterDef& def = DefinitionOf(ClassOf(object), DeleteMethod);
  TraceBegin(DeleteMethod, [&] { return object.ClassName(); });
  TDeletion deletion(*this, object, def);
  RunWithUndo(DeleteMethod, [&] { deletion.Run(); });
  stateful.SetPersistenceState(opsDeleted);
  TraceEnd(DeleteMethod);
}

void TOPManager::DoBeforeDelete(TObject& object) {
  if (BeforeDelete) BeforeDelete(*this, object);
}

void TOPManager::DoAfterDelete(TObject& object) {
  if (AfterDelete) AfterDelete(*this, object);
}

}  // namespace ledra
