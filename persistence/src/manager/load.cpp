// Loading by key, by condition and by the caller's SQL.

#include <kiv/core/text.h>
#include <ledra/executor.h>
#include <ledra/fieldvalue.h>

#include "manager/interfaceprobe.h"
#include "manager/operation.h"

namespace ledra {
namespace {

constexpr std::string_view LoadMethod = "Load";
constexpr std::string_view LoadSQLMethod = "LoadSQL";

std::unique_ptr<TOPFieldMapList> KeyFieldMap(const TOPFieldMapList& fieldMap) {
  auto keys = std::make_unique<TOPFieldMapList>();
  for (const TOPFieldMap& entry : fieldMap) {
    if (entry.Has(foInKey)) keys->AddItem(fieldMap.CreateItem()).Assign(entry);
  }
  return keys;
}

std::string SelectWhere(const TOPSQLBuilder& builder, const TPersisterDef& def, const TOPFieldMapList& fields,
                        std::string_view condition) {
  return Concat(builder.GetSelectSQL(def.GetTableName(), fields.AsArray()),
                condition.empty() ? "" : " WHERE ", condition);
}

// Empty if the criteria asks for all rows.
std::string PagingSQL(const TOPSQLBuilder& builder, const TOPCriteria& criteria) {
  if (criteria.GetLimitValue() <= 0 && criteria.GetOffsetValue() <= 0) return {};
  return builder.GetDriver().GetLimitOffsetSQL(criteria.GetLimitValue(), criteria.GetOffsetValue());
}

[[noreturn]] void RaiseBadArguments(std::string_view text) {
  throw ELedra(Format("TOPManager.ArgsToParams: %s", text));
}

}  // namespace

std::string CombineWhere(std::initializer_list<std::string_view> conditions) {
  std::string text;
  for (const std::string_view condition : conditions) {
    if (!condition.empty()) text.append(text.empty() ? "(" : " AND (").append(condition).append(")");
  }
  return text;
}

TParams ArgsToParams(TVarRecList arguments) {
  if (arguments.size() % 2 != 0) RaiseBadArguments(SErrLoadSQLOddParamCount);
  TParams params;
  for (const TVarRec* pair = arguments.begin(); pair != arguments.end(); pair += 2) {
    if (!pair[0].Value.IsString()) RaiseBadArguments(SErrLoadSQLParamNameNotString);
    LedraAssignVarRec(pair[1], params.Add(pair[0].Value.As<std::string>()));
  }
  return params;
}

std::span<const std::string_view> TOPManager::GetUnsafeCriteriaPatterns() const {
  static constexpr std::string_view Patterns[] = {";", "--", "/*"};
  return Patterns;
}

std::string TOPManager::GetSoftDeleteFilter(const TOPFieldMapList& fieldMap, std::string_view alias) const {
  const TOPFieldMap* mark = fieldMap.FindSoftDeleteField();
  if (mark == nullptr) return {};
  const TOPSQLBuilder& builder = SQLBuilder();
  const std::string column = alias.empty() ? builder.Identifier(mark->FieldName(), itField)
                                           : builder.QualifiedIdentifier(alias, mark->FieldName());
  if (mark->PropertyKind() == tkFloat) return column + " IS NULL";
  if (mark->PropertyKind() != tkBoolean) return {};
  const std::string isFalse =
      column + (builder.GetDriver().GetBooleanKeyword() == kwBoolean ? " = FALSE" : " = 0");
  return mark->Has(foRequired) ? isFalse : Concat("(", column, " IS NULL OR ", isFalse, ")");
}

std::string TOPManager::BuildKeySelectSQL(const TPersisterDef& def) const {
  return BuildKeySelectSQL(def, *def.FieldMap());
}

std::string TOPManager::BuildKeySelectSQL(const TPersisterDef& def, const TOPFieldMapList& fields) const {
  const std::string key = SQLBuilder().GetWhereKey(def.GetTableName(), def.FieldMap()->AsArray());
  if (key.empty()) RaiseError(LoadMethod, SErrLoadNoKeyFields, def.PersistedClass->Name());
  return SelectWhere(SQLBuilder(), def, fields, CombineWhere({key, GetSoftDeleteFilter(*def.FieldMap())}));
}

std::string TOPManager::BuildCriteriaSelectSQL(const TPersisterDef& def, const TOPCriteria& criteria) const {
  const TOPSQLBuilder& builder = SQLBuilder();
  const TOPFieldMapList& fieldMap = *def.FieldMap();
  const TOPIdentifierFormatter formatter = [&](std::string_view name) {
    return builder.FormatFieldIdentifier(name);
  };
  const TOPLikeEscaper escaper = [&](std::string_view text) {
    return builder.GetDriver().EscapeLikeText(text);
  };

  const std::string where =
      criteria.ToWhereSQL(&fieldMap, formatter, escaper, builder.GetDriver().GetLikeEscapeSQL());
  const std::string alive = criteria.HasIncludeDeleted() ? "" : GetSoftDeleteFilter(fieldMap);
  const std::string paging = PagingSQL(builder, criteria);
  std::string order = criteria.ToOrderBySQL(&fieldMap, formatter);
  if (order.empty() && !paging.empty() && builder.GetDriver().PaginationRequiresOrderBy()) {
    const TOPFieldMap* key = fieldMap.FindPrimaryKeyField();
    order = "ORDER BY " + (key != nullptr ? formatter(key->FieldName()) : "(SELECT NULL)");
  }
  return Concat(SelectWhere(builder, def, fieldMap, CombineWhere({where, alive})), order.empty() ? "" : " ",
                order, paging.empty() ? "" : " ", paging);
}

std::string TOPManager::BuildChildrenSQL(const TPersisterDef& child, std::string_view foreignKey) const {
  const std::string isChild = Concat(SQLBuilder().Identifier(foreignKey, itField), " = :", ParentKeyParam);
  return SelectWhere(SQLBuilder(), child, *child.FieldMap(),
                     CombineWhere({isChild, GetSoftDeleteFilter(*child.FieldMap())}));
}

bool TOPManager::TryLoad(TObject& object, bool keyOnly, TOPPersister* persister) {
  IOPPersistenceState& stateful = StateOf(object, LoadMethod);
  const TPersisterDef& def = DefinitionOf(ClassOf(object), LoadMethod);
  TDbConnection& connection = ConnectionFor(def.PersistedClass);
  const std::unique_ptr<TOPFieldMapList> keys = keyOnly ? KeyFieldMap(*def.FieldMap()) : nullptr;
  const TOPFieldMapList& fields = keyOnly ? *keys : *def.FieldMap();
  const std::string sql = BuildKeySelectSQL(def, fields);
  const std::unique_ptr<TOPPersister> own = persister == nullptr ? CreatePersister(def, LoadMethod) : nullptr;

  bool found = false;
  TraceBegin(LoadMethod, [&] { return object.ClassName(); });
  RunInTransaction(LoadMethod, [&] {
    RegisterConnectionForTransaction(connection);
    found = OPExecutor().QuerySQL(object, own ? *own : *persister, fields, sql, &connection, &SQLBuilder());
    if (found && keyOnly) stateful.SetPersistenceState(opsKey);
    if (found && !keyOnly) FinishLoadedObject(object, fields);
  });
  TraceEnd(LoadMethod);
  return found;
}

void TOPManager::Load(TObject& object, bool keyOnly, TOPPersister* persister) {
  if (!TryLoad(object, keyOnly, persister))
    RaiseOperationError(LoadMethod, Format(SErrLoadNotFound, object.ClassName()));
}

void TOPManager::Load(TObject& list, TClass type, std::string_view whereText) {
  for (const std::string_view pattern : GetUnsafeCriteriaPatterns()) {
    if (Contains(whereText, pattern)) RaiseError(LoadMethod, SErrUnsafeCriteria, pattern);
  }
  const TListLoad load = PrepareListLoad(list, type, LoadMethod);
  const TOPFieldMapList& fieldMap = *load.Def.FieldMap();
  std::string condition = CombineWhere({whereText});
  if (whereText.empty() || FOptions.Contains(omoRawCriteriaSoftDeleteFilter)) {
    const std::string alive = GetSoftDeleteFilter(fieldMap);
    condition.append(condition.empty() || alive.empty() ? "" : " AND ").append(alive);
  }
  const std::string sql = SelectWhere(SQLBuilder(), load.Def, fieldMap, condition);
  TraceBegin(LoadMethod, [&] { return "list " + type->Name(); });
  RunListLoad(load, sql, ConnectionFor(type), nullptr);
  TraceEnd(LoadMethod);
}

void TOPManager::Load(TObject& list, TClass type, const TOPCriteria& criteria) {
  const TListLoad load = PrepareListLoad(list, type, LoadMethod);
  if (criteria.GetLimitValue() == 0) return;
  const std::string sql = BuildCriteriaSelectSQL(load.Def, criteria);
  TraceBegin(LoadMethod, [&] { return "list criteria " + type->Name(); });
  RunListLoad(load, sql, ConnectionFor(type), &criteria.Params());
  TraceEnd(LoadMethod);
}

void TOPManager::LoadSQL(TObject& object, std::string_view sql, const TParams& params) {
  StateOf(object, LoadSQLMethod);
  const TPersisterDef& def = DefinitionOf(ClassOf(object), LoadSQLMethod);
  TDbConnection& connection = ConnectionFor(def.PersistedClass);
  if (sql.empty()) RaiseError(LoadSQLMethod, SErrLoadSQLEmptySQL);
  const std::unique_ptr<TOPPersister> persister = CreatePersister(def, LoadSQLMethod);

  bool found = false;
  TraceBegin(LoadSQLMethod, [&] { return object.ClassName(); });
  RunInTransaction(LoadSQLMethod, [&] {
    RegisterConnectionForTransaction(connection);
    found = OPExecutor().QueryCustomSQL(object, *persister, *def.FieldMap(), sql, &connection, &params,
                                        &SQLBuilder());
    if (found) FinishLoadedObject(object, *def.FieldMap());
  });
  if (!found) RaiseOperationError(LoadSQLMethod, Format(SErrLoadNotFound, object.ClassName()));
  TraceEnd(LoadSQLMethod);
}

void TOPManager::LoadSQL(TObject& list, TClass type, std::string_view sql, const TParams& params) {
  const TListLoad load = PrepareListLoad(list, type, LoadSQLMethod);
  if (sql.empty()) RaiseError(LoadSQLMethod, SErrLoadSQLEmptySQL);
  TraceBegin(LoadSQLMethod, [&] { return "list " + type->Name(); });
  RunListLoad(load, sql, ConnectionFor(type), &params);
  TraceEnd(LoadSQLMethod);
}

void TOPManager::LoadSQL(TObject& object, std::string_view sql, TVarRecList arguments) {
  LoadSQL(object, sql, ArgsToParams(arguments));
}

void TOPManager::LoadSQL(TObject& list, TClass type, std::string_view sql, TVarRecList arguments) {
  LoadSQL(list, type, sql, ArgsToParams(arguments));
}

auto TOPManager::PrepareListLoad(TObject& list, TClass type, std::string_view method) const -> TListLoad {
  const TPersisterDef& def = DefinitionOf(type, method);
  const TOPListManipulator* manipulator = OPListRegistry().FindManipulator(ClassOf(list));
  if (manipulator == nullptr) RaiseError(method, SErrLoadNoManipulator, list.ClassName());
  return {method, list, def, *manipulator};
}

void TOPManager::RunListLoad(const TListLoad& load, std::string_view sql, TDbConnection& connection,
                             const TParams* params) {
  const std::unique_ptr<TOPPersister> persister = CreatePersister(load.Def, load.Method);
  const TOPFieldMapList& fieldMap = *load.Def.FieldMap();
  RunInTransaction(load.Method, [&] {
    RegisterConnectionForTransaction(connection);
    // The items before this one may hold edits, and must not be declared clean.
    const size_t first = load.Manipulator.ItemCount(load.List);
    if (params == nullptr) {
      OPExecutor().QuerySQLList(load.List, &load.Manipulator, load.Def.PersistedClass, *persister, fieldMap,
                                sql, &connection, &SQLBuilder());
    } else {
      OPExecutor().QueryCustomSQLList(load.List, &load.Manipulator, load.Def.PersistedClass, *persister,
                                      fieldMap, sql, &connection, params, &SQLBuilder());
    }
    const size_t end = load.Manipulator.ItemCount(load.List);
    for (size_t i = first; i < end; ++i) FinishLoadedObject(load.Manipulator.GetItem(load.List, i), fieldMap);
  });
}

// Empties the list, and puts the key of its owner into `params`. False for a null key, which no row has.
bool TOPManager::ClearForOwner(const TListLoad& load, const TObject& owner, TParams& params) const {
  params.Add(std::string(ParentKeyParam)).SetValue(KeyValueOf(owner, load.Method));
  load.Manipulator.ClearList(load.List);
  return !params[0].IsNull();
}

void TOPManager::FinishLoadedObject(TObject& object, const TOPFieldMapList& fieldMap) {
  if (auto* stateful = FLoadProbes->State(object)) stateful->SetPersistenceState(opsClean);
  DoAfterLoad(object);
  InitLazyFields(object);
  CaptureObjectSnapshot(object, fieldMap);
}

void TOPManager::DoAfterLoad(TObject& object) {
  if (AfterLoad) AfterLoad(*this, object);
}

}  // namespace ledra
