/*
 * Makes an empty database on one of four engines, connects to it, and runs scripts through the
 * engine's command-line client. The constructor fills FSettings, from which Connect sets up each
 * connector and RunClient builds its arguments. The engine's number indexes the arrays of names
 * and commands, so their order must follow TEngine.
 */
#include <kiv/test/databases.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/db/firebird.h>
#include <kiv/db/mysql.h>
#include <kiv/db/postgres.h>
#include <kiv/db/query.h>
#include <kiv/db/sqlite.h>
#include <kiv/test/process.h>

// The Firebird client opens two character converters once, and never closes them.
extern "C" const char* __lsan_default_suppressions() { return "leak:__gconv_"; }

namespace kiv::test {
namespace {

std::string ServerPath(std::string_view name) {
  const char* home = std::getenv("KIV_DATABASES");
  if (home == nullptr)
    throw EError("There are no database servers: run this under scripts/with-databases.sh");
  return JoinPath(home, name);
}

// The process id keeps apart suites that share a server, and the counter the databases of one
// process: the first in process 42 is test_42_1.
std::string NewName() {
  static std::atomic<int> count;
  return Format("test_%d_%d", getpid(), ++count);
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, TEngine engine) {
  return stream << std::array{"SQLite", "Postgres", "MariaDB", "Firebird"}[static_cast<size_t>(engine)];
}

TTestDatabase::TTestDatabase(TEngine engine) : FEngine(engine) {
  const std::string name = NewName();
  switch (engine) {
    case TEngine::SQLite:
      FSettings.DatabaseName = FFolder.PathOf("test.db");
      break;
    case TEngine::Postgres:
      FSettings = {.HostName = ServerPath("postgres"), .DatabaseName = "postgres", .UserName = "kiv"};
      // Later connections get this search path too, so their unqualified names land in the new
      // schema. PostgreSQL accepts a path to a schema that does not exist yet, which lets this
      // connection create it.
      FSettings.Params = {"Port=5432", "options=-c search_path=" + name};
      Connect()->ExecuteDirect("CREATE SCHEMA " + name);
      break;
    case TEngine::MariaDB:
      FSettings = {.HostName = ServerPath("mariadb/socket"), .UserName = "root"};
      Connect()->ExecuteDirect("CREATE DATABASE " + name);
      // Set only now, because the connection that creates the database cannot name it yet.
      FSettings.DatabaseName = name;
      break;
    case TEngine::Firebird:
      FSettings.DatabaseName = FFolder.Write("test.fdb", ReadFile(ServerPath("firebird/empty.fdb")));
      FSettings.UserName = "SYSDBA";
  }
}

std::string_view TTestDatabase::ConnectorType() const {
  return std::array{"SQLite3", "PostgreSQL", "MySQL", "Firebird"}[static_cast<size_t>(FEngine)];
}

std::unique_ptr<TDbConnector> TTestDatabase::Connect() const {
  auto connection = std::make_unique<TDbConnector>();
  connection->SetConnectorType(ConnectorType());
  // The cast limits the assignment to the settings, leaving the rest of the connector alone.
  static_cast<TDbSettings&>(*connection) = FSettings;
  return connection;
}

void TTestDatabase::RunClient(std::string_view script) const {
  const std::string& database = FSettings.DatabaseName;
  const std::string& host = FSettings.HostName;
  // The clients stop at the first failing statement: three are told to, and mariadb does so by
  // default when it reads a script. Its --no-defaults has to stay the first option.
  const std::array<TCommand, 4> commands = {{
      {"sqlite3", "-bail", database},
      {"psql", "--no-psqlrc", "--set=ON_ERROR_STOP=1",
       Format("host=%s port=5432 dbname=postgres user=kiv options='%s'", host,
              FSettings.Params.Value("options"))},
      {"mariadb", "--no-defaults", "--default-character-set=utf8mb4", "--user=root", "--socket=" + host,
       database},
      {"isql-fb", "-bail", "-quiet", "-user", "SYSDBA", "-charset", "UTF8", database},
  }};
  // isql does not commit changes to data by itself, hence the COMMIT.
  OutputOf(commands[static_cast<size_t>(FEngine)],
           Concat(script, FEngine == TEngine::Firebird ? "\nCOMMIT;\n" : "\n"));
}

// No rows give "", and so does a single row with one empty value.
std::string RowsOf(TDbConnection& connection, std::string_view sql) {
  std::vector<std::string> rows;
  TDbQuery query(connection, sql);
  for (query.Open(); !query.Eof(); query.Next()) {
    std::vector<std::string> values;
    for (const TField& field : query.Fields()) values.push_back(field.IsNull() ? "NULL" : field.AsString());
    rows.push_back(Join(values, "|"));
  }
  return Join(rows, "\n");
}

}  // namespace kiv::test
