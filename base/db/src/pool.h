// The sessions of a connection and the statements that are prepared on them.

#pragma once

#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <kiv/core/stringmap.h>
#include <kiv/db/backend.h>
#include <kiv/db/log.h>

#include "scanner.h"

namespace kiv {

// A cache that reaches this size is emptied.
inline constexpr size_t MaxCachedStatements = 256;

class TPooledSession {
 public:
  enum TState : uint8_t { stIdle, stBusy, stAbandoned };

  explicit TPooledSession(std::unique_ptr<IDbSession> link) : Link(std::move(link)) {}

  std::unique_ptr<IDbSession> Link;
  std::unordered_map<std::shared_ptr<const TParsedSql>, std::unique_ptr<IDbStatement>> Statements;
  TState State = stIdle;
  bool RanDDL = false;
};

class TSessionPool {
 public:
  explicit TSessionPool(const TDbConnection& connection) : FConnection(connection) {}

  bool IsOpen() const { return FTraits != nullptr; }
  void Open();
  void Close();
  std::string ServerVersion();

  // A session is busy from Begin until one of the other three returns.
  TPooledSession& Begin(bool dropsTables);
  void Commit(TPooledSession& session);
  void Rollback(TPooledSession& session);
  static void Abandon(TPooledSession& session) { session.State = TPooledSession::stAbandoned; }

  std::shared_ptr<const TParsedSql> Parse(std::string_view sql);
  void Run(TPooledSession& session, const std::shared_ptr<const TParsedSql>& sql, TParams& params,
           TDbResult& result);

 private:
  bool TryReuse(TPooledSession& session, TBeginOptions options);
  void Release(TPooledSession& session);
  void DropStatements();
  void Log(TDbEventType event, std::string_view message) const;

  const TDbConnection& FConnection;
  const TDbTraits* FTraits = nullptr;  // Set while it is open.
  std::list<TPooledSession> FSessions;
  TStringMap<std::shared_ptr<const TParsedSql>> FParsed;
  std::vector<TParam*> FBound;
};

}  // namespace kiv
