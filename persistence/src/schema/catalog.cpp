#include "schema/catalog.h"

#include <kiv/core/arithmetic.h>
#include <kiv/core/text.h>
#include <kiv/db/query.h>

#include "schema/catalogsql.h"
#include "schema/privatetransaction.h"

namespace ledra {
namespace {

// Each call has a query of its own, so a visitor may call this again on the same connection while
// its own rows are still being read, as the reading of SQLite's indexes does. Without rows, visit
// is not called.
template <class TVisitor>
void ForEachRow(TDbConnection& connection, std::string_view sql, TVisitor visit) {
  TDbQuery query(connection, sql);
  for (query.Open(); !query.Eof(); query.Next()) visit(query);
}

template <class TTableReader>
TOPSchemaInfo ReadTables(TDbConnection& connection, std::string_view listSQL, TTableReader readTable) {
  return Reading(connection, [&] {
    TOPSchemaInfo schema;
    ForEachRow(connection, listSQL,
               [&](const TDbQuery& row) { schema.Tables.push_back({row.Field(0).AsString()}); });
    // Runs only after the list is complete and its query is gone. The references handed to
    // readTable stay valid because no table is added from here on.
    for (TOPTableInfo& table : schema.Tables) readTable(table);
    return schema;
  });
}

void ReadServerTable(const TCatalogSQL& sql, const TSQLDriver& driver, TDbConnection& connection,
                     TOPTableInfo& table) {
  // The name becomes part of the statement's text rather than a bound parameter, so it has to be
  // quoted as a literal first.
  const std::string literal = driver.QuoteStringLiteral(table.Name);
  const auto ask = [&](std::string_view statement, auto visit) {
    ForEachRow(connection, ReplaceAll(statement, "%s", literal), visit);
  };
  // Names are taken as they come, even when PadsText is set. Only types, flags, defaults and rules
  // go through the trimming below.
  const auto name = [](const TDbQuery& row, size_t index) { return row.Field(index).AsString(); };
  const auto text = [&](const TDbQuery& row, size_t index) {
    return sql.PadsText ? std::string(Trim(name(row, index))) : name(row, index);
  };
  // MySQL gives the length of a LONGTEXT as 4294967295.
  const auto size = [](const TDbQuery& row, size_t index) {
    // Read as a large integer first, because such a length is beyond the 2147483647 that a 32-bit
    // int can hold.
    return Saturate<int>(row.Field(index).AsLargeInt());
  };

  ask(sql.Columns, [&](const TDbQuery& row) {
    table.Columns.push_back({name(row, 0), text(row, 1), text(row, 2) == sql.Nullable, text(row, 3),
                             size(row, 4), size(row, 5), size(row, 6)});
  });
  ask(sql.PrimaryKey, [&](const TDbQuery& row) { table.PrimaryKey.push_back(name(row, 0)); });
  ask(sql.ForeignKeys, [&](const TDbQuery& row) {
    table.ForeignKeys.push_back({name(row, 0), name(row, 1), name(row, 2), name(row, 3), text(row, 4)});
  });
  ask(sql.Indexes, [&](const TDbQuery& row) {
    // Rows (ix_a, x), (ix_a, y), (ix_b, x) give ix_a with two columns and ix_b with one. Only the
    // last index is looked at, so the rows of an index have to come one after another.
    if (table.Indexes.empty() || table.Indexes.back().Name != name(row, 0)) {
      table.Indexes.push_back({name(row, 0), {}, text(row, 1) == sql.Unique});
    }
    table.Indexes.back().Columns.push_back(name(row, 2));
  });
}

TOPSchemaInfo ReadServerCatalog(const TCatalogSQL& sql, const TSQLDriver& driver, TDbConnection& connection) {
  return ReadTables(connection, sql.Tables,
                    [&](TOPTableInfo& table) { ReadServerTable(sql, driver, connection, table); });
}

void ReadSQLiteTable(const TSQLDriver& driver, TDbConnection& connection, TOPTableInfo& table) {
  const auto ask = [&](std::string_view pragma, std::string_view name, auto visit) {
    ForEachRow(connection, Concat("PRAGMA ", pragma, "(", driver.QuoteIdentifier(name), ")"), visit);
  };
  const auto text = [](const TDbQuery& row, std::string_view name) {
    return row.FieldByName(name).AsString();
  };
  const auto flag = [](const TDbQuery& row, std::string_view name) {
    return row.FieldByName(name).AsBoolean();
  };

  ask("table_info", table.Name, [&](const TDbQuery& row) {
    table.Columns.push_back(
        {text(row, "name"), text(row, "type"), !flag(row, "notnull"), text(row, "dflt_value")});
    if (flag(row, "pk")) table.PrimaryKey.push_back(text(row, "name"));
  });
  ask("foreign_key_list", table.Name, [&](const TDbQuery& row) {
    // SQLite keeps no constraint names.
    const std::string parent = text(row, "table");
    // A name is made up from both tables: a key from Orders to Customer becomes
    // "fk_orders_customer".
    table.ForeignKeys.push_back({LowerCase(Concat("fk_", table.Name, "_", parent)), text(row, "from"), parent,
                                 text(row, "to"), text(row, "on_delete")});
  });
  ask("index_list", table.Name, [&](const TDbQuery& row) {
    // The index behind a primary key is known from the key itself. Those that SQLite makes for
    // UNIQUE constraints have another origin and are kept.
    if (text(row, "origin") == "pk") return;
    TOPIndexInfo index{text(row, "name"), {}, flag(row, "unique")};
    ask("index_info", index.Name,
        [&](const TDbQuery& column) { index.Columns.push_back(text(column, "name")); });
    table.Indexes.push_back(std::move(index));
  });
}

}  // namespace

TOPSchemaInfo ReadSQLiteCatalog(const TSQLDriver& driver, TDbConnection& connection) {
  // "_" matches any one character in LIKE, so it is escaped to stand for itself. The blank that
  // ends the first literal keeps the two parts of the statement apart.
  constexpr std::string_view Tables =
      R"(SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\' )"
      R"(AND name NOT LIKE '\_ledra\_%' ESCAPE '\' ORDER BY name)";
  return ReadTables(connection, Tables,
                    [&](TOPTableInfo& table) { ReadSQLiteTable(driver, connection, table); });
}

// This and the readers below differ only in their statements. The driver has to belong to the same
// engine as the connection, since its quoting goes into each statement about a table.
TOPSchemaInfo ReadMySQLCatalog(const TSQLDriver& driver, TDbConnection& connection) {
  return ReadServerCatalog(MySQLCatalog, driver, connection);
}

TOPSchemaInfo ReadPostgresCatalog(const TSQLDriver& driver, TDbConnection& connection) {
  return ReadServerCatalog(PostgresCatalog, driver, connection);
}

TOPSchemaInfo ReadFirebirdCatalog(const TSQLDriver& driver, TDbConnection& connection) {
  return ReadServerCatalog(FirebirdCatalog, driver, connection);
}

TOPSchemaInfo ReadOracleCatalog(const TSQLDriver& driver, TDbConnection& connection) {
  return ReadServerCatalog(OracleCatalog, driver, connection);
}

}  // namespace ledra
