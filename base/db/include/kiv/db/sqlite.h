#pragma once

#include <kiv/db/connection.h>

namespace kiv {

// SQLite; link kiv::db_sqlite. DatabaseName is a path, a "file:" URI or ":memory:". A missing file is
// created.
//
// Foreign keys are enforced unless Params holds "ForeignKeys=0". Double quotes always mean a name. Dates and
// times are stored as ISO 8601 text. A DECIMAL column keeps only about 15 digits.
class TDbSQLiteConnection : public TDbConnection {
 public:
  using TDbConnection::TDbConnection;

  // Keeps the database in memory, whatever its name.
  bool InMemory = false;

  bool IsInMemory() const override;

 protected:
  const TDbTraits& Traits() const override;
  std::unique_ptr<IDbSession> OpenSession() const override;
};

bool RegisterSQLiteConnector();
inline const bool SQLiteConnectorRegistered = RegisterSQLiteConnector();

}  // namespace kiv
