// Choosing the engine at run time, by name.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/db/connection.h>

namespace kiv {

using TDbConnectionFactory = std::function<std::unique_ptr<TDbConnection>()>;

// Makes a type known, or replaces it. Including an engine's header registers it. Any thread may call this.
void RegisterDbConnector(std::string_view type, TDbConnectionFactory factory);

// A connection that works through one of the type that it is given: "SQLite3", "PostgreSQL", "MySQL" or
// "Firebird". Case is ignored, and so is a version after the name, as in "MySQL 8.0". Using an unknown type
// raises EDatabaseError.
class TDbConnector : public TDbConnection {
 public:
  using TDbConnection::TDbConnection;

  // Changing the type closes the connection.
  const std::string& ConnectorType() const { return FConnectorType; }
  void SetConnectorType(std::string_view type);

  // Null until the engine is first needed. It only stands for the engine, and is never itself open.
  const TDbConnection* Proxy() const { return FProxy.get(); }

  bool IsInMemory() const override;

 protected:
  const TDbTraits& Traits() const override;
  std::unique_ptr<IDbSession> OpenSession() const override;

 private:
  TDbConnection& NeedProxy() const;
  const TDbConnection& ConfiguredProxy() const;

  std::string FConnectorType;
  mutable std::unique_ptr<TDbConnection> FProxy;
};

}  // namespace kiv
