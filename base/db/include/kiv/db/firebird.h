#pragma once

#include <kiv/db/connection.h>

namespace kiv {

// Firebird; link kiv::db_firebird. DatabaseName is the path or alias of a database that exists; without a
// HostName the embedded engine opens it. Transactions read committed data, and wait for a lock no longer than
// "LockTimeout".
class TDbFirebirdConnection : public TDbConnection {
 public:
  using TDbConnection::TDbConnection;

 protected:
  const TDbTraits& Traits() const override;
  std::unique_ptr<IDbSession> OpenSession() const override;
};

bool RegisterFirebirdConnector();
inline const bool FirebirdConnectorRegistered = RegisterFirebirdConnector();

}  // namespace kiv
