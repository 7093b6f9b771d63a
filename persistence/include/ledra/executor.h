// Where statement text meets a connection and an object.

#pragma once

#include <cstdint>
#include <string_view>

#include <kiv/db/query.h>
#include <ledra/listreg.h>
#include <ledra/persister.h>
#include <ledra/sql.h>

namespace ledra {

// Binds an object's members to a statement's parameters, runs it in the connection's current transaction, and
// maps rows back. The connection is opened if need be; a null builder means the shared one.
//
// A database's refusal becomes ELedraExecutor, with its details; a value that does not convert raises as it
// does elsewhere. It keeps nothing between calls, so threads with connections and builders of their own may
// share it.
class TOPExecutor : public TOPBaseComponent, public TOPSingleton<TOPExecutor, ssServices> {
 public:
  using TOPBaseComponent::TOPBaseComponent;

  // Also makes the next shared instance a plain TOPExecutor.
  static void ClearInstance();

  bool UpperCaseUUID = false;

  // Fills in empty UUID members, then empty members with a sequence, and then calls each OnGenerateValue.
  // Errors name `method`. The values stay if the INSERT later fails.
  virtual void GenerateValues(std::string_view method, TObject& object, const TOPFieldMapList& fields,
                              TDbConnection& connection, const TOPSQLBuilder* builder = nullptr);

  // These raise for a parameter that no entry fills. The second calls GenerateValues first. So does the
  // third, which then stores the key that the database has generated; where a dialect cannot tell it, that
  // raises after the INSERT has run.
  virtual void ExecuteSQL(const TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                          std::string_view sql, TDbConnection* connection,
                          const TOPSQLBuilder* builder = nullptr);
  virtual void ExecuteSQLWithGeneration(TObject& object, TOPPersister& persister,
                                        const TOPFieldMapList& fields, std::string_view sql,
                                        TDbConnection* connection, const TOPSQLBuilder* builder = nullptr);
  virtual void ExecuteSQLAutoInc(TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                                 std::string_view sql, TDbConnection* connection,
                                 const TOPSQLBuilder* builder = nullptr);

  // These fill the object from the first row, and return whether there was one. Even an empty result must
  // have a column for each entry with foInSelect. The first takes the parameters from the object, with NULL
  // and a warning for one that no entry fills; the second from `params`, which may be null or hold spare
  // ones.
  virtual bool QuerySQL(TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                        std::string_view sql, TDbConnection* connection,
                        const TOPSQLBuilder* builder = nullptr);
  virtual bool QueryCustomSQL(TObject& object, TOPPersister& persister, const TOPFieldMapList& fields,
                              std::string_view sql, TDbConnection* connection, const TParams* params,
                              const TOPSQLBuilder* builder = nullptr);

  // These append an object from the class factory for each row. After a failure, those before it stay in the
  // list.
  virtual void QuerySQLList(TObject& list, const TOPListManipulator* manipulator, TClass itemClass,
                            TOPPersister& persister, const TOPFieldMapList& fields, std::string_view sql,
                            TDbConnection* connection, const TOPSQLBuilder* builder = nullptr);
  virtual void QueryCustomSQLList(TObject& list, const TOPListManipulator* manipulator, TClass itemClass,
                                  TOPPersister& persister, const TOPFieldMapList& fields,
                                  std::string_view sql, TDbConnection* connection, const TParams* params,
                                  const TOPSQLBuilder* builder = nullptr);

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraExecutor>; }

 private:
  class TCall;

  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrExecutorCreated); }

  TDbConnection& CheckedConnection(std::string_view method, TDbConnection* connection,
                                   const TOPFieldMapList& fields, std::string_view sql) const;
  void GenerateUUID(std::string_view method, TObject& object, const TOPFieldMap& entry) const;
  void DrawFromSequence(std::string_view method, TObject& object, const TOPFieldMap& entry,
                        TDbConnection& connection, const TOPSQLBuilder& builder) const;
};

inline TOPExecutor& OPExecutor() { return TOPExecutor::Instance(); }

inline const TOPSQLBuilder& BuilderOrDefault(const TOPSQLBuilder* builder) {
  return builder != nullptr ? *builder : OPSQLBuilder();
}

// Whether the member is an integer other than 0, or text that is not empty.
bool HasKeyValue(const TObject& object, const TOPFieldMap& entry);

// Stores a key in an integer or text member; false if it does not fit. Where the entry has no described
// member, the first function calls the second, which goes through the persister.
bool SetKeyValue(TOPPersister& persister, TObject& object, const TOPFieldMap& entry, int64_t value);
bool ApplyKeyValue(TOPPersister& persister, TObject& object, const TOPFieldMap& entry, int64_t value);

// An entry's parameter or column, under the builder's name for it or else its own; null if there is none.
// The parameter at `hint` is tried first, as entries mostly come in the order of their parameters.
TParam* FindFieldParam(TParams& params, const TOPFieldMap& entry, const TOPSQLBuilder& builder,
                       size_t hint = 0);
const TField* FindResultField(const TDbQuery& query, const TOPFieldMap& entry, const TOPSQLBuilder& builder);

}  // namespace ledra
