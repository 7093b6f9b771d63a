#pragma once

#include <exception>
#include <optional>
#include <string>

#include <ledra/transaction.h>

namespace ledra {

inline bool TransactionActive(const TDbConnection& connection) {
  return connection.Transaction() != nullptr && connection.Transaction()->Active();
}

// Leaves the transaction inactive in any case, and returns the error's message if rolling back fails.
inline std::optional<std::string> RollbackQuietly(TDbTransaction& transaction) {
  try {
    transaction.Rollback();
    return std::nullopt;
  } catch (const std::exception& error) {
    transaction.MarkClosed();
    return error.what();
  }
}

// Stands in for the connection's transaction while it lives, unless that one is active.
class TPrivateTransaction final : public TLedraTransaction {
 public:
  explicit TPrivateTransaction(TDbConnection& connection) : FPrevious(connection.Transaction()) {
    if (TransactionActive(connection)) {
      SetDataBase(&connection);
    } else {
      connection.SetTransaction(this);
    }
  }

  ~TPrivateTransaction() override {
    const bool isCurrent = DataBase() != nullptr && DataBase()->Transaction() == this;
    if (isCurrent && FPrevious && FPrevious->DataBase() == DataBase())
      DataBase()->SetTransaction(FPrevious.Get());
  }

 private:
  TComponentLink<TDbTransaction> FPrevious;
};

// Reads in the connection's transaction if that is active, and otherwise in one that ends here.
template <class TReader>
auto Reading(TDbConnection& connection, TReader read) {
  TPrivateTransaction own(connection);
  auto result = read();
  own.Commit();
  return result;
}

}  // namespace ledra
