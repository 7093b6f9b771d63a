/*
 * Ties connections, transactions and the session pool together. A connection lists the
 * transactions attached to it and each of them points back; SetDataBase and Detach keep both sides
 * in step. Starting a transaction borrows a session from the pool, and a commit, a rollback or
 * closing the connection ends the loan.
 */
#include <kiv/db/connection.h>

#include <kiv/db/query.h>

#include "pool.h"

namespace kiv {

// The empty deleter makes FSelf a sign of life and not an owner: queries hold weak references to
// it.
TDbConnection::TDbConnection(TComponent* owner)
    : TComponent(owner), FPool(std::make_unique<TSessionPool>(*this)), FSelf(this, [](TDbConnection*) {}) {}

TDbConnection::~TDbConnection() {
  // Expires those references first, so that a query used later raises instead of reaching a
  // destroyed connection.
  FSelf.reset();
  Close();
  while (!FAttached.empty()) FAttached.back()->Detach();
  BeginDestruction();
}

void TDbConnection::Open() { FPool->Open(); }

void TDbConnection::Close() {
  // Transactions let go of their sessions before the pool destroys them; otherwise FSession would
  // dangle.
  for (TDbTransaction* transaction : FAttached) transaction->MarkClosed();
  FPool->Close();
}

bool TDbConnection::Connected() const { return FPool->IsOpen(); }

void TDbConnection::SetTransaction(TDbTransaction* transaction) {
  if (transaction != nullptr) transaction->SetDataBase(this);
  FTransaction = transaction;
}

int64_t TDbConnection::ExecuteDirect(std::string_view sql) {
  TDbQuery query(*this, sql);
  query.ExecSQL();
  return query.RowsAffected();
}

std::vector<std::string> TDbConnection::GetTableNames() {
  std::vector<std::string> names;
  TDbQuery query(*this, Traits().TableNamesSQL);
  for (query.Open(); !query.Eof(); query.Next()) names.push_back(query.Field(0).AsString());
  return names;
}

std::string TDbConnection::ServerType() const { return std::string(Traits().ServerType); }
std::string TDbConnection::ServerVersion() { return FPool->ServerVersion(); }

TDbTransaction::TDbTransaction(TComponent* owner) : TComponent(owner), FSelf(this, [](TDbTransaction*) {}) {}

TDbTransaction::TDbTransaction(TDbConnection& database, TComponent* owner) : TDbTransaction(owner) {
  SetDataBase(&database);
}

TDbTransaction::~TDbTransaction() {
  try {
    Rollback();
  } catch (const std::exception&) {
    // A destructor must not throw, so the session is only marked abandoned, and the pool rolls it
    // back before lending it again.
    MarkClosed();
  }
  Detach();
}

void TDbTransaction::SetDataBase(TDbConnection* database) {
  if (database == FDataBase) return;
  if (Active()) throw EDatabaseError("An active transaction cannot move to another connection");
  Detach();
  if (database == nullptr) return;
  database->FAttached.push_back(this);
  // The first transaction attached becomes the connection's default; later ones leave it as it is.
  if (database->FTransaction == nullptr) database->FTransaction = this;
  FDataBase = database;
}

void TDbTransaction::Detach() {
  if (FDataBase == nullptr) return;
  std::erase(FDataBase->FAttached, this);
  if (FDataBase->FTransaction == this) FDataBase->FTransaction = nullptr;
  FDataBase = nullptr;
}

void TDbTransaction::StartTransaction() {
  if (FDataBase == nullptr) throw EDatabaseError("The transaction has no connection");
  if (Active()) throw EDatabaseError("The transaction is already active");
  FSession = &FDataBase->FPool->Begin(DropsTables);
}

void TDbTransaction::Commit() {
  if (Active()) FDataBase->FPool->Commit(*FSession);
  FSession = nullptr;
}

void TDbTransaction::Rollback() {
  if (Active()) FDataBase->FPool->Rollback(*FSession);
  FSession = nullptr;
}

void TDbTransaction::MarkClosed() {
  if (Active()) TSessionPool::Abandon(*FSession);
  FSession = nullptr;
}

}  // namespace kiv
