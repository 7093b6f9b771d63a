// Transactions, and what happens when an operation fails.

#include <utility>

#include "manager/operation.h"
#include "manager/statementcache.h"

namespace ledra {
namespace {

// The exception that is being handled, or null if it is no std::exception.
std::exception* CurrentError() {
  // A bare throw ends the program if no exception is being handled, so this may be called only
  // from within a catch block.
  try {
    throw;
  } catch (std::exception& error) {
    // This is the exception object itself, so RollbackAfterError can extend its message; the
    // pointer must not outlive the handling.
    return &error;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void TOPManager::BeginTransaction() {
  FLoggedError = nullptr;
  // The handler exists as long as the transaction, so nested calls skip the setup and keep the
  // cached statements.
  if (FHandler == nullptr) {
    FStatements->Clear();
    FHandler = std::make_unique<TTransactionHandler>();
    FHandler->ActiveTransactionPolicy = ActiveTransactionPolicy;
    FHandler->ResetConnectionOnRollbackError = FOptions.Contains(omoResetConnectionOnRollbackError);
    FHandler->OnPartialCommit = OnPartialCommit;
    FHandler->EventSender = this;
  }
  FHandler->BeginTransaction();
}

// An engine's own error, such as a lost server, becomes ELedraTransaction, as a statement's would become
// ELedraExecutor.
void TOPManager::Commit() {
  if (FHandler == nullptr) RaiseError("Commit", SErrNoActiveTransaction);
  try {
    // False means that the transaction goes on, so the handler and the undo log stay.
    if (!FHandler->Commit()) return;
  } catch (const std::exception& error) {
    // The list is copied because EndTransaction destroys the handler before the undo log reads it.
    // Objects written through these connections keep their new values.
    EndTransaction(true, TOPConnectionArray(FHandler->CommittedConnections()));
    if (dynamic_cast<const ELedra*>(&error) != nullptr ||
        dynamic_cast<const EDatabaseError*>(&error) == nullptr)
      throw;
    RaiseErrorOf(ExceptionClass<ELedraTransaction>, &error, "Commit", error.what());
  } catch (...) {
    EndTransaction(true, TOPConnectionArray(FHandler->CommittedConnections()));
    throw;
  }
  EndTransaction(false);
}

void TOPManager::Rollback() {
  if (FHandler == nullptr) RaiseError("Rollback", SErrNoActiveTransaction);
  try {
    if (!FHandler->Rollback()) return;
  } catch (...) {
    // Even if the database fails to roll back, the objects get their old values and the handler is
    // dropped.
    EndTransaction(true);
    throw;
  }
  EndTransaction(true);
}

void TOPManager::EndTransaction(bool restore, const TOPConnectionArray& committed) {
  FHandler.reset();
  if (restore) return FUndo->Restore(Tracker(), committed);
  FUndo->Clear();
}

void TOPManager::RegisterConnectionForTransaction(TDbConnection& connection) {
  if (FHandler) FHandler->EnsureConnection(&connection);
}

// Outside a transaction nothing is recorded, as there would be no rollback to use it.
void TOPManager::BeginWrite(TObject& object, const TOPFieldMapList& fieldMap, TDbConnection& connection) {
  if (FHandler) FUndo->RecordObject(object, fieldMap, &connection);
  RegisterConnectionForTransaction(connection);
}

void TOPManager::TraceEnd(std::string_view operation) const { Logger().LogTrace(this, "%s: end", operation); }

// This and the next are called while the exception is being handled.
void TOPManager::LogOperationFailure(std::string_view operation) {
  const std::exception* error = CurrentError();
  // Nested frames pass on the same exception, and it is logged once, under the name of the
  // innermost operation.
  if (error == nullptr || std::exchange(FLoggedError, std::current_exception()) == std::current_exception())
    return;
  Logger().LogError(this, "%s failed: %s: %s", operation, ExceptionClassName(*error), error->what());
}

void TOPManager::RollbackAfterError(std::string_view operation) {
  LogOperationFailure(operation);
  // Fetched before the rollback, because inside the catch block below CurrentError would find the
  // rollback's own failure.
  auto* error = dynamic_cast<EDatabaseError*>(CurrentError());
  try {
    // The handler is already gone if a failed Commit has ended the transaction.
    if (FHandler) Rollback();
  } catch (const std::exception& failure) {
    // The failure is not passed on, so the caller receives the error that caused the rollback; a
    // database error also gets this text added.
    Logger().LogWarning(this, "%s: rollback after error failed: %s", operation, failure.what());
    if (error != nullptr) error->SetMessage(error->Message() + '\n' + failure.what());
  }
}

void TOPManager::RaiseOperationError(std::string_view operation, std::string_view text) {
  // Raised and caught here because LogOperationFailure needs an exception that is being handled.
  try {
    RaiseError(operation, text);
  } catch (...) {
    LogOperationFailure(operation);
    throw;
  }
}

}  // namespace ledra
