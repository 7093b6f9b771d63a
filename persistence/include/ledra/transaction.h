// One unit of work over any number of connections.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kiv/db/connection.h>
#include <ledra/types.h>

namespace ledra {

class TLedraTransaction : public TDbTransaction {
 public:
  using TDbTransaction::TDbTransaction;

  // Makes it inactive without a word to the server.
  void ForceInactive() { MarkClosed(); }
};

// What to do with a connection on which its user has a transaction running.
enum TOPActiveTransactionPolicy : uint8_t {
  atpRaise,
  atpJoin,  // The unit commits or rolls back that transaction as its own.
};

using TOPConnectionArray = std::vector<TDbConnection*>;
using TOPPartialCommitEvent = std::function<void(TObject* sender, ELedraPartialCommit& error)>;

// The component's name, or else the database's; empty for null.
std::string ConnectionDisplayName(const TDbConnection* connection);

// Units nest: only the outermost Commit or Rollback reaches the databases, and an inner Rollback dooms the
// whole. However the outermost level ends, no connection is enlisted afterwards and each has its earlier
// transaction back. Destroying the handler rolls back. For one thread at a time.
//
// There is no two-phase commit: the connections commit one after the other, in the order of enlisting.
class TTransactionHandler : public TObject {
 public:
  TTransactionHandler();
  ~TTransactionHandler() override;

  TOPActiveTransactionPolicy ActiveTransactionPolicy = atpRaise;

  // Closes and reopens a connection whose rollback has failed, unless its database is in memory.
  bool ResetConnectionOnRollbackError = true;

  // Called before ELedraPartialCommit is raised; what it raises itself is only logged. A null sender means
  // the handler.
  TOPPartialCommitEvent OnPartialCommit;
  TObject* EventSender = nullptr;

  void BeginTransaction() { ++FDepth; }
  bool InTransaction() const { return FDepth > 0; }

  // Enlists a connection, opening it if need be; nothing happens for null or one that is enlisted. It is
  // borrowed, and drops out of the unit if it is destroyed.
  void EnsureConnection(TDbConnection* connection);

  // These end one level and return whether it was the outermost. They raise ELedraTransaction if no level is
  // open or a rollback fails, and Commit also if the unit is doomed. If a commit fails, the rest are rolled
  // back; the error passes on if it was the first, and otherwise becomes ELedraPartialCommit.
  bool Commit();
  bool Rollback();

  // Those whose commit succeeded in the last outermost Commit, in order.
  const TOPConnectionArray& CommittedConnections() const { return FCommitted; }

  size_t GetConnectionCount() const { return Entries().size(); }
  std::optional<size_t> IndexOfConnection(const TDbConnection* connection) const;
  bool IsTracking(const TDbConnection* connection) const { return IndexOfConnection(connection).has_value(); }

 private:
  struct TEntry;

  std::vector<std::unique_ptr<TEntry>>& Entries() const;
  bool LeaveLevel();
  void CommitTransactions();
  [[noreturn]] void FailCommit(std::exception& error, size_t total);
  void NotifyPartialCommit(ELedraPartialCommit& error);

  // These return the messages of what failed, one to a line. The first failed rollback gives `cause` its
  // details.
  std::string RollbackAll(ELedra* cause);
  std::string Release(size_t index, bool rollback, ELedra* cause);

  int FDepth = 0;
  bool FDoomed = false;
  mutable std::vector<std::unique_ptr<TEntry>> FEntries;
  TOPConnectionArray FCommitted;
};

}  // namespace ledra
