// Empty databases on the real engines. All but SQLite need the suite to run under scripts/with-databases.sh:
//
//   kiv_test(name ... DEPS kiv::db_testing LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/with-databases.sh)

#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <kiv/db/connector.h>
#include <kiv/test/tempfolder.h>

namespace kiv::test {

enum class TEngine : uint8_t { SQLite, Postgres, MariaDB, Firebird };

inline constexpr std::array AllEngines = {TEngine::SQLite, TEngine::Postgres, TEngine::MariaDB,
                                          TEngine::Firebird};

// Writes the name, which lets testing::PrintToStringParamName() name a test after its engine.
std::ostream& operator<<(std::ostream& stream, TEngine engine);

// A new database; on PostgreSQL, a new schema. Raises EError if the servers are absent.
class TTestDatabase {
 public:
  explicit TTestDatabase(TEngine engine);

  const TDbSettings& Settings() const { return FSettings; }
  std::string_view ConnectorType() const;

  // A connection to it, not yet open.
  std::unique_ptr<TDbConnector> Connect() const;

  // Feeds statements, each ending in ";", to the engine's own client, and raises EError if one fails. The
  // embedded Firebird engine admits one process at a time: close the connections first.
  void RunClient(std::string_view script) const;

 private:
  TEngine FEngine;
  TTempFolder FFolder;
  TDbSettings FSettings;
};

// The rows of a query as one text: "1|a\n2|NULL".
std::string RowsOf(TDbConnection& connection, std::string_view sql);

}  // namespace kiv::test
