// The factory's hooks and its units of work.

#include <kiv/core/guid.h>
#include <kiv/core/scopeexit.h>
#include <kiv/misc/sqlwebsession.h>

namespace kiv {

bool RegisterDBSessionFactory() {
  if (!SessionFactoryClass()) SessionFactoryClass() = [] { return std::make_unique<TDBSessionFactory>(); };
  return true;
}

std::unique_ptr<TCustomSession> TDBSessionFactory::DoCreateSession(const TKivHTTPRequest&) {
  return SqlWebSessionClass != nullptr ? SqlWebSessionClass(*this) : std::make_unique<TSqlWebSession>(*this);
}

void TDBSessionFactory::DoDoneSession(std::unique_ptr<TCustomSession> session) {
  if (auto* ours = dynamic_cast<TSqlWebSession*>(session.get())) ours->FreeData();
}

TDateTime TDBSessionFactory::Expiry(const TSqlWebSession& session) const {
  return AddMilliseconds(Now(), session.TimeOutMinutes() * int64_t{60'000});
}

std::string TDBSessionFactory::NewVersion() { return TGuid::Random().ToString().substr(1, 36); }

TDbConnection& TDBSessionFactory::NeedConnection() const {
  if (!FConnection) throw EWebSessionError(SErrNoConnection);
  return *FConnection;
}

TDbTransaction& TDBSessionFactory::GetTransaction() {
  if (FTransaction) return *FTransaction;
  if (TDbConnection& connection = NeedConnection(); FOwnTransaction.DataBase() != &connection) {
    // As the connection's current transaction, the application's own queries would start it and leave it
    // active.
    TDbTransaction* current = connection.Transaction();
    FOwnTransaction.SetDataBase(&connection);
    connection.SetTransaction(current);
  }
  return FOwnTransaction;
}

void TDBSessionFactory::StartWork() {
  std::unique_lock lock(FLock);
  NeedConnection().Open();
  TDbTransaction& transaction = GetTransaction();
  const bool starts = !transaction.Active();
  if (starts) transaction.StartTransaction();
  FStartedTransaction.push_back(starts);
  lock.release();
}

void TDBSessionFactory::EndWork(bool commit) {
  const std::lock_guard lock(FLock, std::adopt_lock);
  const bool started = FStartedTransaction.back();
  FStartedTransaction.pop_back();
  if (!started) return;

  // If it stayed active after a failure, every later unit of work would join it and none would be committed.
  TDbTransaction& transaction = GetTransaction();
  const TScopeExit close([&] { transaction.MarkClosed(); });
  if (commit) return transaction.Commit();
  try {
    transaction.Rollback();
  } catch (const EDatabaseError&) {
    // On a broken connection this fails too, and must not hide the error that ended the work.
  }
}

void TDBSessionFactory::RunWork(const std::function<void()>& work) {
  StartWork();
  try {
    work();
  } catch (...) {
    EndWork(false);
    throw;
  }
  EndWork(true);
}

TDbQuery TDBSessionFactory::CreateQuery(std::string_view sql) {
  return TDbQuery(NeedConnection(), sql, &GetTransaction());
}

void TDBSessionFactory::ExecSQL(std::string_view sql, TTextParams params) {
  TDbQuery query = CreateQuery(sql);
  for (const auto& [name, value] : params) query.ParamByName(name).SetAsString(value);
  query.ExecSQL();
}

}  // namespace kiv
