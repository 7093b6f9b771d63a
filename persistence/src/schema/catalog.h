// Reading the tables of a database back. Those of this package, whose names start with "_ledra_", are left
// out.

#pragma once

#include <ledra/driver.h>
#include <ledra/schema.h>

namespace ledra {

using TCatalogReader = TOPSchemaInfo (*)(const TSQLDriver& driver, TDbConnection& connection);

TOPSchemaInfo ReadSQLiteCatalog(const TSQLDriver& driver, TDbConnection& connection);
TOPSchemaInfo ReadMySQLCatalog(const TSQLDriver& driver, TDbConnection& connection);
TOPSchemaInfo ReadPostgresCatalog(const TSQLDriver& driver, TDbConnection& connection);
TOPSchemaInfo ReadFirebirdCatalog(const TSQLDriver& driver, TDbConnection& connection);
TOPSchemaInfo ReadOracleCatalog(const TSQLDriver& driver, TDbConnection& connection);

}  // namespace ledra
