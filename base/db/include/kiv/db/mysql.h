#pragma once

#include <kiv/db/connection.h>

namespace kiv {

// MariaDB and MySQL; link kiv::db_mysql. A HostName that starts with "/" is the path of a Unix socket.
//
// The session uses utf8mb4, backslash escapes and strict mode, in which a value that does not fit its column
// raises, and an UPDATE counts the rows that it matched, changed or not. DDL commits the transaction in which
// it runs.
class TDbMySQLConnection : public TDbConnection {
 public:
  using TDbConnection::TDbConnection;

 protected:
  const TDbTraits& Traits() const override;
  std::unique_ptr<IDbSession> OpenSession() const override;
};

bool RegisterMySQLConnector();
inline const bool MySQLConnectorRegistered = RegisterMySQLConnector();

}  // namespace kiv
