/*
 * Runs SQL statements for mapped objects, filling parameters from properties and writing result
 * columns or generated keys back to them. The public methods build a TCall, whose constructor
 * checks the arguments, opens the connection and creates the query. The call then binds or assigns
 * its parameters and, after that, executes, inserts or loads. The persister converts between
 * properties and database values, while the builder supplies names and dialect answers. Database
 * errors leave through RaiseDBError together with the name of the public operation.
 */
#include <ledra/executor.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <ledra/factory.h>
#include <ledra/fieldvalue.h>
#include <ledra/logging.h>

namespace ledra {

// One statement of one operation.
class TOPExecutor::TCall {
 public:
  // Both strict modes check every bound value and raise an error for a parameter that no field
  // fills. StrictButAutoInc also passes over the fields whose value the database makes. Lenient
  // only logs a warning.
  enum class TBinding : uint8_t { Strict, StrictButAutoInc, Lenient };

  // The call keeps references to the executor, persister and field array and a view of the method
  // name, so all of them must outlive it.
  TCall(const TOPExecutor& executor, std::string_view method, TOPPersister& persister,
        const TOPFieldMapList& fields, std::string_view sql, TDbConnection* connection,
        const TOPSQLBuilder* builder)
      : FExecutor(executor),
        FMethod(method),
        FPersister(persister),
        FEntries(fields.AsArray()),
        FBuilder(BuilderOrDefault(builder)),
        FConnection(executor.CheckedConnection(method, connection, fields, sql)),
        FQuery(FConnection, sql),
        FDecimalHoldsNaN(LedraDecimalHoldsNaN(FBuilder.SQLDialect())) {}

  // The first pass fills parameters from fields, and the second looks for parameters that were
  // left over. A field without a parameter is no error, since a statement need not mention every
  // field.
  void Bind(const TObject& object, TBinding binding) {
    TParams& params = FQuery.Params();
    std::vector<bool> bound(params.Count());
    // The index after the last match, passed on as a search hint because fields and parameters
    // tend to come in the same order.
    size_t next = 0;
    for (const TOPFieldMap* entry : FEntries) {
      if (binding == TBinding::StrictButAutoInc && entry->Has(foAutoInc)) continue;
      TParam* param = FindFieldParam(params, *entry, FBuilder, next);
      if (param == nullptr) continue;
      FPersister.PersistProperty(object, *entry, *param);
      if (binding != TBinding::Lenient)
        LedraCheckColumnValue(FExecutor, FMethod, object, *entry, *param, FDecimalHoldsNaN);
      // The subtraction needs the parameters to lie next to each other in memory. A match at index
      // 2 marks bound[2] and leaves next at 3.
      next = param - &params[0];
      bound[next++] = true;
    }
    for (size_t i = 0; i < params.Count(); ++i) {
      const std::string& name = params[i].Name;
      // The return parameter is no leftover: ReadOutputParam sets it up later.
      if (bound[i] || SameText(name, LedraReturnParam)) continue;
      if (binding != TBinding::Lenient)
        FExecutor.RaiseError(FMethod, SErrExecutorUnboundParam, name, object.ClassName());
      FExecutor.Logger().LogWarning(&FExecutor, SWarnExecutorNullParam, name);
    }
  }

  void Assign(const TParams* params) {
    if (params != nullptr) FQuery.Params().AssignValues(*params);
  }

  void Execute() {
    try {
      FQuery.ExecSQL();
    } catch (const EDatabaseError& error) {
      FExecutor.RaiseDBError(error, FMethod, SErrExecutorExecFailed, error.what());
    }
  }

  // If the statement itself yields the key as a row, it has to be opened like a query. Otherwise
  // the key comes from an output parameter or, after the insert, from the connection or a second
  // query.
  void InsertAndReadKey(TObject& object) {
    const TOPAutoIncRetrieval style = FBuilder.GetDriver().AutoIncRetrieval();
    try {
      if (FBuilder.SupportsReturningClause() || style == airSameBatch) return ReadReturnedRow(object);
      if (style == airReturningInto) return ReadOutputParam(object);
      ReadByPostQuery(object, style);
    } catch (const ELedraExecutor&) {
      // An error that is already an ELedraExecutor goes on unchanged instead of being wrapped a
      // second time.
      throw;
    } catch (const EDatabaseError& error) {
      // The batch turns NOCOUNT on before the INSERT and off after it, so a failure in between can
      // leave the session changed. The reset must come before RaiseDBError, which throws.
      if (style == airSameBatch) ResetAfterFailedBatch();
      FExecutor.RaiseDBError(error, FMethod, SErrExecutorExecFailed, error.what());
    }
  }

  // Only the first row is used. Since nothing moves the query on, the final Eof still tells
  // whether there was one, and without a row nothing is mapped.
  bool LoadObject(TObject& object) {
    OpenForLoading();
    if (!FQuery.Eof()) MapRow(object);
    return !FQuery.Eof();
  }

  // Each row becomes a new item, which the manipulator takes over once it is filled. If mapping
  // throws, the unfinished item is freed and the items added before stay in the list.
  void LoadList(TObject& list, const TOPListManipulator* manipulator, TClass itemClass) {
    if (manipulator == nullptr) FExecutor.RaiseError(FMethod, SErrExecutorNilManipulator);
    if (itemClass == nullptr) FExecutor.RaiseError(FMethod, SErrExecutorNilClass);
    const TOPFactoryContext context{frListItem, &list};
    for (OpenForLoading(); !FQuery.Eof(); FQuery.Next()) {
      std::unique_ptr<TObject> item = OPFactory().CreateInstance(itemClass, &context);
      MapRow(*item);
      manipulator->AddItem(list, std::move(item));
    }
  }

 private:
  static bool IsAutoInc(const TOPFieldMap* entry) { return entry->Has(foAutoInc); }

  [[noreturn]] void RaiseNoKey(const TObject& object) const {
    FExecutor.RaiseError(FMethod, SErrExecutorAutoIncRetrieval, object.ClassName());
  }

  void ReadReturnedRow(TObject& object) {
    FQuery.Open();
    if (FQuery.Eof()) RaiseNoKey(object);
    // A single column for a single key is taken by position, because its name may differ from the
    // field's. With more of either, columns are matched by name and those not found are skipped.
    const bool isSole =
        FQuery.Fields().size() == 1 && std::count_if(FEntries.begin(), FEntries.end(), IsAutoInc) == 1;
    for (const TOPFieldMap* entry : FEntries) {
      if (!IsAutoInc(entry)) continue;
      const TField* field = isSole ? &FQuery.Field(0) : FindResultField(FQuery, *entry, FBuilder);
      if (field != nullptr) FPersister.ApplyProperty(object, *entry, *field);
    }
  }

  void ReadOutputParam(TObject& object) {
    TParam* key = FQuery.Params().FindParam(LedraReturnParam);
    if (key == nullptr) RaiseNoKey(object);
    // The parameter has to be an output holding a large integer before the statement runs, as the
    // key is read from it afterwards in that form.
    key->IsOutput = true;
    key->SetAsLargeInt(0);
    FQuery.ExecSQL();
    // Only the first auto-increment field gets the key, just as the builder names only that column
    // in RETURNING INTO.
    const auto entry = std::find_if(FEntries.begin(), FEntries.end(), IsAutoInc);
    if (entry != FEntries.end() && !SetKeyValue(FPersister, object, **entry, key->AsLargeInt()))
      RaiseNoKey(object);
  }

  void ReadByPostQuery(TObject& object, TOPAutoIncRetrieval style) {
    FQuery.ExecSQL();
    const std::string sql = FBuilder.GetPostInsertValueSQL();
    // The INSERT has already run at this point, so undoing it is a matter for the caller's
    // transaction.
    if (sql.empty() && style == airNone) {
      FExecutor.RaiseError(FMethod, SErrExecutorAutoIncUnsupported, object.ClassName(),
                           ToString(FBuilder.SQLDialect()));
    }
    if (sql.empty()) return;
    // If the connection reports no row id, the post-insert query below is used instead.
    if (FBuilder.SQLDialect() == dSQLite && ApplyLastInsertRowId(object)) return;
    FQuery.SetSQL(sql);
    FQuery.Open();
    if (FQuery.Eof()) RaiseNoKey(object);
    // All auto-increment fields receive the same value, the first column of the first row.
    for (const TOPFieldMap* entry : FEntries) {
      if (IsAutoInc(entry)) FPersister.ApplyProperty(object, *entry, FQuery.Field(0));
    }
  }

  // SQLite's connection tells the key that its post-insert query would read.
  bool ApplyLastInsertRowId(TObject& object) {
    const std::optional<int64_t> rowId = FQuery.LastInsertRowId();
    if (!rowId) return false;
    for (const TOPFieldMap* entry : FEntries) {
      if (IsAutoInc(entry)) ApplyKeyValue(FPersister, object, *entry, *rowId);
    }
    return true;
  }

  void ResetAfterFailedBatch() {
    try {
      const std::string sql = FBuilder.GetDriver().GetSameBatchResetSQL();
      if (!sql.empty()) FConnection.ExecuteDirect(sql);
    } catch (const std::exception& error) {
      // A failed reset is only logged, so that the caller gets the error of the INSERT itself.
      FExecutor.Logger().LogWarning(&FExecutor, SWarnBatchResetFailed, error.what());
    }
  }

  // Columns are looked up once here, so that MapRow need not search by name for every row. A
  // missing column raises an error even if the result has no rows.
  void OpenForLoading() {
    try {
      FQuery.Open();
    } catch (const EDatabaseError& error) {
      FExecutor.RaiseDBError(error, FMethod, SErrExecutorQueryFailed, error.what());
    }
    for (const TOPFieldMap* entry : FEntries) {
      if (!entry->Has(foInSelect)) continue;
      const TField* field = FindResultField(FQuery, *entry, FBuilder);
      if (field == nullptr) {
        FExecutor.RaiseError(FMethod, SErrExecutorMissingColumn, entry->FieldName(), entry->PropertyName());
      }
      FColumns.emplace_back(entry, field);
    }
  }

  void MapRow(TObject& object) {
    for (const auto& [entry, field] : FColumns) FPersister.ApplyProperty(object, *entry, *field);
  }

  // Members are initialised in the order declared here. FConnection must stay before FQuery and
  // FBuilder before FDecimalHoldsNaN, because the later ones are built from them.
  const TOPExecutor& FExecutor;
  std::string_view FMethod;
  TOPPersister& FPersister;
  const TOPFieldMapArray& FEntries;
  const TOPSQLBuilder& FBuilder;
  TDbConnection& FConnection;
  TDbQuery FQuery;
  // The pointers are used for every row, so the fields must keep their addresses while the query
  // moves on.
  std::vector<std::pair<const TOPFieldMap*, const TField*>> FColumns;
  bool FDecimalHoldsNaN;
};

void TOPExecutor::ClearInstance() {
  TOPSingleton::ClearInstance();
  ResetInstanceClass();
}

// It runs inside TCall's initialiser list, so bad arguments raise an error before a query exists.
// ExecuteSQLWithGeneration comes through here twice, so Open has to accept a connection that is
// already open.
TDbConnection& TOPExecutor::CheckedConnection(std::string_view method, TDbConnection* connection,
                                              const TOPFieldMapList& fields, std::string_view sql) const {
  if (connection == nullptr) RaiseError(method, SErrExecutorNilConnection);
  if (fields.IsEmpty()) RaiseError(method, SErrExecutorNilFieldMap);
  if (sql.empty()) RaiseError(method, SErrExecutorEmptySQL);
  connection->Open();
  return *connection;
}

void TOPExecutor::ExecuteSQL(const TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                             std::string_view sql, TDbConnection* connection, const TOPSQLBuilder* builder) {
  TCall call(*this, "ExecuteSQL", persister, fields, sql, connection, builder);
  call.Bind(object, TCall::TBinding::Strict);
  call.Execute();
}

void TOPExecutor::ExecuteSQLWithGeneration(TObject& object, TOPPersister& persister,
                                           const TOPFieldMapList& fields, std::string_view sql,
                                           TDbConnection* connection, const TOPSQLBuilder* builder) {
  constexpr std::string_view Method = "ExecuteSQLWithGeneration";
  // Generators may need the database, so the connection is checked and opened here, ahead of the
  // same check in ExecuteSQL. The values must exist before ExecuteSQL binds them.
  GenerateValues(Method, object, fields, CheckedConnection(Method, connection, fields, sql), builder);
  ExecuteSQL(object, persister, fields, sql, connection, builder);
}

void TOPExecutor::ExecuteSQLAutoInc(TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                                    std::string_view sql, TDbConnection* connection,
                                    const TOPSQLBuilder* builder) {
  constexpr std::string_view Method = "ExecuteSQLAutoInc";
  // The constructor must run first: it rejects a null connection, which the next line
  // dereferences.
  TCall call(*this, Method, persister, fields, sql, connection, builder);
  GenerateValues(Method, object, fields, *connection, builder);
  call.Bind(object, TCall::TBinding::StrictButAutoInc);
  call.InsertAndReadKey(object);
}

bool TOPExecutor::QuerySQL(TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                           std::string_view sql, TDbConnection* connection, const TOPSQLBuilder* builder) {
  TCall call(*this, "QuerySQL", persister, fields, sql, connection, builder);
  // The object supplies the parameters here, and the row that is found then overwrites its
  // selected properties.
  call.Bind(object, TCall::TBinding::Lenient);
  return call.LoadObject(object);
}

bool TOPExecutor::QueryCustomSQL(TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                                 std::string_view sql, TDbConnection* connection, const TParams* params,
                                 const TOPSQLBuilder* builder) {
  TCall call(*this, "QuerySQL", persister, fields, sql, connection, builder);
  call.Assign(params);
  return call.LoadObject(object);
}

void TOPExecutor::QuerySQLList(TObject& list, const TOPListManipulator* manipulator, TClass itemClass,
                               TOPPersister& persister, const TOPFieldMapList& fields, std::string_view sql,
                               TDbConnection* connection, const TOPSQLBuilder* builder) {
  // No parameters are passed on, so the SQL has to work without assigned values.
  QueryCustomSQLList(list, manipulator, itemClass, persister, fields, sql, connection, nullptr, builder);
}

void TOPExecutor::QueryCustomSQLList(TObject& list, const TOPListManipulator* manipulator, TClass itemClass,
                                     TOPPersister& persister, const TOPFieldMapList& fields,
                                     std::string_view sql, TDbConnection* connection, const TParams* params,
                                     const TOPSQLBuilder* builder) {
  TCall call(*this, "QuerySQLList", persister, fields, sql, connection, builder);
  call.Assign(params);
  call.LoadList(list, manipulator, itemClass);
}

// The builder's name is tried first. The bare field name is the fallback for SQL that was not
// written by the builder.
TParam* FindFieldParam(TParams& params, const TOPFieldMap& entry, const TOPSQLBuilder& builder, size_t hint) {
  TParam* param = params.FindParam(builder.FieldParamName(entry), hint);
  return param != nullptr ? param : params.FindParam(entry.FieldName(), hint);
}

// With suffixed reserved words a field "order" is the column "order_", so that name is tried
// before the field's own.
const TField* FindResultField(const TDbQuery& query, const TOPFieldMap& entry, const TOPSQLBuilder& builder) {
  const TField* field = query.FindField(builder.PhysicalName(entry.FieldName()));
  return field != nullptr ? field : query.FindField(entry.FieldName());
}

}  // namespace ledra
