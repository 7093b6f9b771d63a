/*
 * Lends sessions to transactions and runs queries on them. Begin reuses a session that is not busy
 * or opens a new one, Run works on it, and Commit or Rollback hands it back through Release.
 * Sessions sit in a list, so a reference to one stays valid while others come and go. Parsed texts
 * are shared by the whole pool, but prepared statements belong to a single session.
 */
#include "pool.h"

#include <algorithm>

#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>

namespace kiv {

void TSessionPool::Open() {
  if (IsOpen()) return;
  const TDbTraits& traits = FConnection.Traits();
  Log(detConnect, traits.ServerType);
  FSessions.emplace_back(FConnection.OpenSession());
  // Set last, so that a connection that fails to open leaves the pool closed.
  FTraits = &traits;
}

void TSessionPool::Close() {
  if (IsOpen()) Log(detDisconnect, FTraits->ServerType);
  FSessions.clear();
  FParsed.clear();
  FTraits = nullptr;
}

std::string TSessionPool::ServerVersion() {
  Open();
  // An open pool can be empty: Begin may have erased its last session and then failed to open
  // another.
  if (FSessions.empty()) FSessions.emplace_back(FConnection.OpenSession());
  return FSessions.front().Link->ServerVersion();
}

TPooledSession& TSessionPool::Begin(bool dropsTables) {
  Open();
  const auto isBusy = [](const TPooledSession& session) { return session.State == TPooledSession::stBusy; };
  const TBeginOptions options{std::any_of(FSessions.begin(), FSessions.end(), isBusy), dropsTables};
  if (options.BesideAnother && !FTraits->ParallelTransactions) {
    throw EDatabaseError(Concat(FTraits->ServerType, " cannot run a second transaction on one connection"));
  }
  Log(detStart, "BEGIN");

  auto session = std::find_if_not(FSessions.begin(), FSessions.end(), isBusy);
  // A session that cannot begin is erased and the search goes on behind it; if none is left, a new
  // one is opened.
  while (session != FSessions.end() && !TryReuse(*session, options)) {
    session = std::find_if_not(FSessions.erase(session), FSessions.end(), isBusy);
  }
  if (session == FSessions.end()) {
    session = FSessions.emplace(session, FConnection.OpenSession());
    session->Link->Begin(options);
  }
  session->State = TPooledSession::stBusy;
  return *session;
}

// A session may have lost its server while it was idle. It holds no work, so a new one can take its place.
bool TSessionPool::TryReuse(TPooledSession& session, TBeginOptions options) {
  try {
    if (session.State == TPooledSession::stAbandoned) {
      session.Link->Rollback();
      Release(session);
    }
    session.Link->Begin(options);
    return true;
  } catch (const EDbServerError&) {
    // An in-memory database lives in its session, so a replacement would silently start empty.
    if (FConnection.IsInMemory()) throw;
    return false;
  }
}

void TSessionPool::Commit(TPooledSession& session) {
  Log(detCommit, "COMMIT");
  session.Link->Commit();
  // Skipped if the commit throws: the session then stays busy until it is rolled back or
  // abandoned.
  Release(session);
}

void TSessionPool::Rollback(TPooledSession& session) {
  Log(detRollback, "ROLLBACK");
  session.Link->Rollback();
  Release(session);
}

void TSessionPool::Release(TPooledSession& session) {
  session.State = TPooledSession::stIdle;
  // A rollback may have undone the schema change, so statements prepared since then are dropped as
  // well.
  if (std::exchange(session.RanDDL, false)) DropStatements();
  if (FTraits->StatementsHoldLocks) session.Statements.clear();
}

std::shared_ptr<const TParsedSql> TSessionPool::Parse(std::string_view sql) {
  if (const auto* known = FindValue(FParsed, sql)) return *known;
  auto parsed = std::make_shared<const TParsedSql>(ParseSql(sql, FConnection.Traits().Syntax));
  // Queries share ownership of their parsed text, so emptying the cache does not take it from
  // them.
  if (FParsed.size() >= MaxCachedStatements) FParsed.clear();
  FParsed.emplace(sql, parsed);
  return parsed;
}

void TSessionPool::Run(TPooledSession& session, const std::shared_ptr<const TParsedSql>& sql, TParams& params,
                       TDbResult& result) {
  if (params.Count() != sql->Params.Count())
    throw EDatabaseError("The query's list of parameters was changed");
  Log(detExecute, sql->Text);
  FBound.clear();
  // A parameter can fill several placeholders: indexes 0, 1, 0 bind the first, the second and the
  // first again.
  for (const size_t index : sql->Placeholders) FBound.push_back(&params[index]);

  if (sql->IsDDL) {
    DropStatements();
    session.RanDDL = true;
    session.Link->Prepare(sql->NativeText)->Run(FBound, result);
    return;
  }
  // The key is compared by address. It also keeps the parsed text alive, so no other text can take
  // that address while the entry exists.
  auto cached = session.Statements.find(sql);
  if (cached == session.Statements.end()) {
    if (session.Statements.size() >= MaxCachedStatements) session.Statements.clear();
    cached = session.Statements.emplace(sql, session.Link->Prepare(sql->NativeText)).first;
  }
  // It may have failed because someone else has changed the schema.
  TScopeExit forget([&] { session.Statements.erase(cached); });
  cached->second->Run(FBound, result);
  forget.Dismiss();
}

void TSessionPool::DropStatements() {
  for (TPooledSession& session : FSessions) session.Statements.clear();
}

void TSessionPool::Log(TDbEventType event, std::string_view message) const {
  if (const TDbLogHook hook = GlobalDbLogHook()) hook(&FConnection, event, message);
}

}  // namespace kiv
