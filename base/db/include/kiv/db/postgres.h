#pragma once

#include <kiv/db/connection.h>

namespace kiv {

// PostgreSQL; link kiv::db_postgres. HostName may be the folder of a Unix socket. Params other than
// "LockTimeout" are connection keywords of libpq, such as "sslmode". Errors are EPostgresError.
//
// A transaction that starts beside another takes a second link to the server. It may come to wait for the
// first one, which cannot end meanwhile; so each link waits for a lock no longer than "LockTimeout".
class TDbPostgresConnection : public TDbConnection {
 public:
  using TDbConnection::TDbConnection;

 protected:
  const TDbTraits& Traits() const override;
  std::unique_ptr<IDbSession> OpenSession() const override;
};

bool RegisterPostgresConnector();
inline const bool PostgresConnectorRegistered = RegisterPostgresConnector();

}  // namespace kiv
