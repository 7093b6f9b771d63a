// Telling the dialect from a connection.

#include <algorithm>

#include <kiv/core/text.h>
#include <kiv/db/connector.h>
#include <ledra/driver.h>

namespace ledra {
namespace {

struct TEngineName {
  std::string_view Name;
  TSQLDialect Dialect;
  bool TakesVersion;  // As a connector type it may be followed by more.
};

// The first match wins. Ignoring case, "Postgres" is already contained in "PostgreSQL", so for
// class names one entry would do; connector types of this engine are compared whole and need both.
constexpr TEngineName EngineNames[] = {
    {"SQLite", dSQLite, true},      {"Postgres", dPostGres, false},  {"PostgreSQL", dPostGres, false},
    {"Firebird", dFirebird, false}, {"Interbase", dFirebird, false}, {"MySQL", dMySQL, true},
    {"MSSQL", dSQLServer, true},    {"Oracle", dOracle, true},
};

constexpr std::string_view Digits = "0123456789";

// "030005" is packed and gives "03"; "3.0.5" and "V3.0" give "3". A text without digits gives an
// empty result.
std::string_view MajorVersionOf(std::string_view version) {
  const bool isPacked = version.size() >= 4 && version.size() % 2 == 0 &&
                        version.find_first_not_of(Digits) == version.npos;  // Two digits for each part.
  if (isPacked) return version.substr(0, 2);
  // Without a digit the search gives npos, and the limit then removes the whole text rather than
  // more than there is.
  version.remove_prefix(std::min(version.find_first_of(Digits), version.size()));
  return version.substr(0, version.find_first_not_of(Digits));
}

}  // namespace

TSQLDialect DetectDialectFromClassName(std::string_view className) {
  for (const TEngineName& engine : EngineNames) {
    if (ContainsText(className, engine.Name)) return engine.Dialect;
  }
  return dVanilla;
}

TSQLDialect DetectDialectFromConnectorType(std::string_view connectorType) {
  const std::string_view type = Trim(connectorType);
  for (const TEngineName& engine : EngineNames) {
    // "MySQL 8.0" is accepted by its beginning, while "Firebird" has to be the entire type.
    if (engine.TakesVersion ? StartsWithText(type, engine.Name) : SameText(type, engine.Name)) {
      return engine.Dialect;
    }
  }
  return dVanilla;
}

// The number after the product name decides. "WI-V6.3.0.26074 Firebird 2.5" is version 2, though
// its first number is 6. A text with blanks but no product name gives no clear number and counts
// as plain dFirebird.
TSQLDialect DialectFromFirebirdVersion(std::string_view version) {
  constexpr std::string_view Product = "Firebird";
  version = Trim(version);
  if (const size_t at = FindText(version, Product); at != version.npos) {
    version = Trim(version.substr(at + Product.size()));
  } else if (Contains(version, ' ')) {
    return dFirebird;
  }
  int major = 0;
  // Held at 3, since higher versions make no difference below; this also keeps a long run of
  // digits from overflowing.
  for (const char digit : MajorVersionOf(version)) major = std::min(major * 10 + (digit - '0'), 3);
  return major >= 3 ? dFirebird3 : dFirebird;
}

TSQLDialect DetectDialectFromConnection(TDbConnection* connection) {
  const TDbConnection* engine = connection;
  if (const auto* connector = dynamic_cast<const TDbConnector*>(connection)) {
    // A connector's own class name says nothing about the engine, so its proxy is asked. While
    // there is none, the connector type has to do.
    engine = connector->Proxy();
    if (engine == nullptr) return DetectDialectFromConnectorType(connector->ConnectorType());
  }
  if (engine == nullptr) return dVanilla;
  const TSQLDialect dialect = DetectDialectFromClassName(engine->ClassName());
  // Firebird is the one engine whose version changes the dialect here, and the version can be had
  // only while connected.
  if (dialect != dFirebird || !connection->Connected()) return dialect;
  try {
    return DialectFromFirebirdVersion(connection->ServerVersion());
  } catch (const std::exception&) {
    // Failing to get the version must not make detection fail, so the older dialect is assumed.
    return dFirebird;
  }
}

}  // namespace ledra
