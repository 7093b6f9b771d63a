/*
 * Groups the transactions of several connections into one unit of work with nested levels.
 * EnsureConnection enlists a connection, starting a transaction or joining the active one, and
 * only the outermost Commit or Rollback touches the database. Commits run one connection after
 * another, so a failure midway can leave earlier ones committed, which is reported as a partial
 * commit. Each entry leaves through Release, which gives the connection its former transaction
 * back, unless its connection has gone and Entries drops it.
 */
#include <ledra/transaction.h>

#include <utility>

#include <ledra/logging.h>

namespace ledra {
namespace {

void AddLine(std::string& text, std::string_view line) {
  if (!text.empty() && !line.empty()) text += '\n';
  text += line;
}

std::string ResetConnection(TDbConnection& connection) {
  // Closing an in-memory database would lose its contents, so such a connection is left as it is.
  if (!connection.Connected() || connection.IsInMemory()) return {};
  try {
    connection.Close();
    connection.Open();
  } catch (const std::exception& error) {
    return Format(SErrConnectionResetFailed, error.what());
  }
  OPLogger().LogWarning(nullptr, SWarnConnectionReset, ConnectionDisplayName(&connection));
  return {};
}

}  // namespace

std::string ConnectionDisplayName(const TDbConnection* connection) {
  if (connection == nullptr) return {};
  return connection->Name.empty() ? connection->DatabaseName : connection->Name;
}

// One enlisted connection. Own is set if the unit started the transaction itself; otherwise
// Previous is the transaction joined, and the unit commits or rolls back that one.
struct TTransactionHandler::TEntry {
  TComponentLink<TDbConnection> Connection;
  TComponentLink<TDbTransaction> Previous;
  std::optional<TLedraTransaction> Own;  // Absent if the unit has joined Previous.

  TDbTransaction* Transaction() { return Own ? &*Own : Previous.Get(); }
};

TTransactionHandler::TTransactionHandler() = default;

TTransactionHandler::~TTransactionHandler() {
  // A destructor must not throw, so errors are collected as text and logged.
  const std::string errors = RollbackAll(nullptr);
  if (!errors.empty()) OPLogger().LogWarning(this, SErrRollbackFailed, errors);
}

std::vector<std::unique_ptr<TTransactionHandler::TEntry>>& TTransactionHandler::Entries() const {
  // Entries whose connection has been destroyed are dropped on each call, so an index or reference
  // into FEntries may not survive another call of Entries.
  std::erase_if(FEntries, [](const std::unique_ptr<TEntry>& entry) { return !entry->Connection; });
  return FEntries;
}

std::optional<size_t> TTransactionHandler::IndexOfConnection(const TDbConnection* connection) const {
  // Entries is called once, for the size; the loop then reads FEntries directly so that the
  // indexes stay put.
  for (size_t i = Entries().size(); i-- > 0;) {
    if (FEntries[i]->Connection.Get() == connection) return i;
  }
  return std::nullopt;
}

void TTransactionHandler::EnsureConnection(TDbConnection* connection) {
  if (connection == nullptr || IsTracking(connection)) return;
  TDbTransaction* previous = connection->Transaction();
  auto entry = std::make_unique<TEntry>();
  entry->Connection.Reset(connection);
  entry->Previous.Reset(previous);
  // A transaction that is assigned but inactive is replaced by an own one for the length of the
  // unit, and Release assigns it again.
  if (previous == nullptr || !previous->Active()) {
    entry->Own.emplace(*connection).StartTransaction();
    connection->SetTransaction(entry->Transaction());
  } else if (ActiveTransactionPolicy == atpRaise) {
    throw ELedraTransaction(Format(SErrConnectionTransactionActive, connection->Name, previous->Name));
  }
  // Added last: if starting the transaction or the policy check raises, the connection is not
  // tracked.
  FEntries.push_back(std::move(entry));
}

bool TTransactionHandler::LeaveLevel() {
  // Checked before the decrement, so an unmatched Commit or Rollback leaves the depth at zero.
  if (FDepth < 1) throw ELedraTransaction(MessageText(SErrNoActiveTransaction));
  return --FDepth == 0;
}

bool TTransactionHandler::Commit() {
  if (!LeaveLevel()) return false;
  FCommitted.clear();
  // An inner Rollback has doomed the unit. At depth 2, Rollback goes to 1 and sets FDoomed; the
  // Commit that then reaches 0 rolls everything back and throws. The exchange clears the flag for
  // the next unit.
  if (std::exchange(FDoomed, false)) {
    ELedraTransaction error(MessageText(SErrTransactionDoomedRollback));
    const std::string errors = RollbackAll(&error);
    if (!errors.empty()) error.SetMessage(Format(SErrTransactionDoomedRollbackFailed, errors));
    throw error;
  }
  CommitTransactions();
  return true;
}

bool TTransactionHandler::Rollback() {
  // An inner level cannot undo just its own part, so it only dooms the whole unit. At the
  // outermost level the same assignment clears the flag.
  FDoomed = !LeaveLevel();
  if (FDoomed) return false;
  ELedraTransaction error("");
  const std::string errors = RollbackAll(&error);
  if (errors.empty()) return true;
  error.SetMessage(Format(SErrRollbackFailed, errors));
  throw error;
}

void TTransactionHandler::CommitTransactions() {
  // Taken before the loop, which shrinks the list, because the partial commit message needs the
  // original count.
  const size_t total = Entries().size();
  while (!Entries().empty()) {
    TEntry& entry = *FEntries.front();
    try {
      if (TDbTransaction* transaction = entry.Transaction()) transaction->Commit();
    } catch (std::exception& error) {
      // Does not return: it rethrows the error or throws a partial commit.
      FailCommit(error, total);
    }
    FCommitted.push_back(entry.Connection.Get());
    // The commit has succeeded, so trouble in handing the connection back is only logged and the
    // next one goes on.
    const std::string errors = Release(0, false, nullptr);
    if (!errors.empty()) OPLogger().LogWarning(this, SWarnCommitReleaseFailed, errors);
  }
}

// Called while `error`, which the first entry has raised, is being handled.
void TTransactionHandler::FailCommit(std::exception& error, size_t total) {
  ELedraPartialCommit partial("");
  partial.FailedConnection = ConnectionDisplayName(FEntries.front()->Connection.Get());
  // The names are collected before RollbackAll empties the list. With three connections and a
  // failure in the second, the third is listed here, the second is FailedConnection and the first
  // is in FCommitted.
  for (size_t i = 1; i < FEntries.size(); ++i) {
    partial.RolledBackConnections.push_back(ConnectionDisplayName(FEntries[i]->Connection.Get()));
  }
  std::string text = error.what();
  const std::string errors = RollbackAll(nullptr);
  if (!errors.empty()) AddLine(text, Format(SErrRollbackFailed, errors));

  // Nothing was committed, so the unit failed as a whole and the original exception goes on. Only
  // an EDatabaseError can take the rollback errors into its message; for others they are logged.
  if (FCommitted.empty()) {
    if (auto* own = dynamic_cast<EDatabaseError*>(&error)) {
      own->SetMessage(text);
    } else if (!errors.empty()) {
      OPLogger().LogWarning(this, SErrRollbackFailed, errors);
    }
    throw;
  }
  partial.SetMessage(Format(SErrPartialCommit, FCommitted.size(), total, text));
  for (const TDbConnection* connection : FCommitted) {
    partial.CommittedConnections.push_back(ConnectionDisplayName(connection));
  }
  partial.OriginalClassName = ExceptionClassName(error);
  partial.OriginalMessage = error.what();
  partial.TakeDetails(&error);
  NotifyPartialCommit(partial);
  throw partial;
}

void TTransactionHandler::NotifyPartialCommit(ELedraPartialCommit& error) {
  OPLogger().LogError(this, error.Message());
  // An exception from the handler must not replace the partial commit error that the caller is
  // about to throw.
  try {
    if (OnPartialCommit) OnPartialCommit(EventSender != nullptr ? EventSender : this, error);
  } catch (const std::exception& failure) {
    OPLogger().LogError(this, SErrPartialCommitHandler, failure.what());
  }
}

std::string TTransactionHandler::RollbackAll(ELedra* cause) {
  // Goes from the last entry to the first. Release removes its entry even if the rollback fails,
  // so the loop ends.
  std::string errors;
  while (!Entries().empty()) AddLine(errors, Release(FEntries.size() - 1, true, cause));
  return errors;
}

std::string TTransactionHandler::Release(size_t index, bool rollback, ELedra* cause) {
  // Taken out of the list first, so that the entry is gone whatever fails below. Errors are
  // returned as text, and `cause` takes the details of the first failed rollback only.
  const std::unique_ptr<TEntry> entry = std::move(FEntries[index]);
  FEntries.erase(FEntries.begin() + static_cast<ptrdiff_t>(index));
  std::string errors;
  bool rollbackFailed = false;
  try {
    if (rollback && entry->Transaction() != nullptr) entry->Transaction()->Rollback();
  } catch (const std::exception& error) {
    rollbackFailed = true;
    errors = error.what();
    if (cause != nullptr && cause->CauseClassName.empty()) cause->TakeDetails(&error);
  }
  // A joined transaction belongs to the connection's earlier user and stays assigned.
  if (!entry->Own) return errors;

  entry->Own->ForceInactive();
  try {
    entry->Connection->SetTransaction(entry->Previous.Get());
  } catch (const std::exception& error) {
    AddLine(errors, error.what());
  }
  // After a failed rollback the session may still hold open work; reconnecting ends it. This comes
  // after the own transaction has been detached from the connection.
  if (rollbackFailed && ResetConnectionOnRollbackError) AddLine(errors, ResetConnection(*entry->Connection));
  return errors;
}

}  // namespace ledra
