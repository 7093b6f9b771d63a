/*
 * Runs one SQL text with its parameters and walks through the rows. The connection's pool parses
 * the text when it is set; Run picks a transaction and has the pool fill FResult, from which Next
 * reads one row at a time into FFields. Connection and transaction are held by weak references, so
 * running a query after either is destroyed raises an error.
 */
#include <kiv/db/query.h>

#include <kiv/core/format.h>
#include <kiv/core/text.h>

#include "pool.h"

namespace kiv {

TDbQuery::TDbQuery(TDbConnection& connection, std::string_view sql, TDbTransaction* transaction)
    : FConnection(connection.FSelf), FSql(connection.FPool->Parse(sql)), FParams(FSql->Params) {
  if (transaction != nullptr) FTransaction = transaction->FSelf;
}

TDbConnection& TDbQuery::Connection() const {
  TDbConnection* connection = FConnection.lock().get();
  if (connection == nullptr) throw EDatabaseError("The query's connection has been destroyed");
  return *connection;
}

void TDbQuery::SetSQL(std::string_view sql) {
  Close();
  FSql = Connection().FPool->Parse(sql);
  FParams = FSql->Params;
}

std::string_view TDbQuery::SQL() const { return FSql->Text; }

void TDbQuery::Run() {
  Close();
  TDbConnection& connection = Connection();
  // FTransaction is set only if the caller named a transaction. Unset, the connection's current
  // one is used; set but expired, the query raises and does not fall back to another.
  TDbTransaction* transaction = FTransaction ? FTransaction->lock().get() : connection.Transaction();
  if (transaction == nullptr && FTransaction)
    throw EDatabaseError("The query's transaction has been destroyed");
  if (transaction == nullptr) {
    // If RunIn throws, the destructor of `own` rolls back. The rows are already in FResult, so
    // they stay readable after the commit.
    TDbTransaction own(connection);
    RunIn(own);
    own.Commit();
    return;
  }
  if (transaction->DataBase() != &connection) {
    throw EDatabaseError("The query's transaction belongs to another connection");
  }
  RunIn(*transaction);
}

void TDbQuery::RunIn(TDbTransaction& transaction) {
  // A transaction started here stays active after the query, and ending it is up to its owner.
  if (!transaction.Active()) transaction.StartTransaction();
  transaction.DataBase()->FPool->Run(*transaction.FSession, FSql, FParams, FResult);
}

void TDbQuery::ExecSQL() { Run(); }

void TDbQuery::Open() {
  Run();
  FFields.reserve(FResult.Columns.size());
  for (std::string& name : FResult.Columns) FFields.emplace_back(std::move(name));
  // Loads the first row, so an empty result is at its end at once.
  Next();
}

void TDbQuery::Next() {
  FEof = !FResult.ReadRow(FFields);
  if (!FEof) return;
  // The fields lose their values but stay in the list, so they can still be looked up after the
  // last row.
  for (TField& field : FFields) field.Clear();
}

void TDbQuery::Close() {
  FResult.Clear();
  FFields.clear();
  FEof = true;
}

const TField& TDbQuery::Field(size_t index) const {
  if (index >= FFields.size()) {
    throw EDatabaseError(Format("There is no field %d in a result of %d fields", index, FFields.size()));
  }
  return FFields[index];
}

const TField* TDbQuery::FindField(std::string_view name) const {
  for (const TField& field : FFields) {
    // If several columns share a name, the first one is found.
    if (SameText(field.FieldName, name)) return &field;
  }
  return nullptr;
}

const TField& TDbQuery::FieldByName(std::string_view name) const {
  const TField* field = FindField(name);
  if (field == nullptr) throw EDatabaseError(Concat("The result has no field \"", name, "\""));
  return *field;
}

}  // namespace kiv
