// The statements that change or drop one thing.

#include <kiv/core/text.h>
#include <ledra/ddl.h>
#include <ledra/fieldvalue.h>

namespace ledra {

// The trailing space is part of the result, since callers append the rest of the statement with a
// plain +.
std::string TOPDDLBuilder::AlterTablePrefix(std::string_view table) const {
  return Words(kwAlter, kwTable, MaybeQuoteIdentifier(table, itTable)) + ' ';
}

// Builds on the same column definition that CREATE TABLE uses, then fits it to what the dialect's
// ADD takes. On SQLite a unique field needs two statements: this one and the one from
// GetAddUniqueIndexSQL.
std::string TOPDDLBuilder::GetAddColumnSQL(std::string_view table, const TOPFieldMap& field) const {
  std::string definition = GetPropertyDefSQL(table, field);
  // SQLite refuses a UNIQUE column in ALTER TABLE ADD COLUMN, so the word is cut out together with
  // the space before it.
  if (SQLDialect() == dSQLite && field.Has(foUnique)) {
    const std::string unique = " " + Keyword(kwUnique);
    if (const size_t at = definition.find(unique); at != definition.npos) definition.erase(at, unique.size());
  }
  definition = Words(MaybeQuoteIdentifier(field.FieldName(), itField), definition);
  if (SQLDialect() == dOracle) return AlterTablePrefix(table) + Words(kwAdd, Concat("(", definition, ")"));
  // Firebird and SQL Server take ADD followed directly by the column name. Oracle has already
  // returned above with its parenthesised form.
  const bool saysColumn = !IsFirebird() && SQLDialect() != dSQLServer;
  return AlterTablePrefix(table) + Words(kwAdd, saysColumn ? kwColumn : kwNone, definition);
}

// The second half of adding a unique column on SQLite. In other dialects, and for a field that is
// not unique, the result is empty and there is nothing to run.
std::string TOPDDLBuilder::GetAddUniqueIndexSQL(std::string_view table, const TOPFieldMap& field) const {
  if (SQLDialect() != dSQLite || !field.Has(foUnique)) return {};
  return Words(kwCreate, kwUnique, kwIndex, GetConstraintName(table, field.FieldName(), ctUnique), kwOn,
               MaybeQuoteIdentifier(table, itTable),
               Concat("(", MaybeQuoteIdentifier(field.FieldName(), itField), ")"));
}

// What follows the column name in MODIFY COLUMN. MySQL forgets attributes that are not repeated,
// so AUTO_INCREMENT or the default is written again; a generated key gets no default because MySQL
// allows none beside AUTO_INCREMENT.
std::string TOPDDLBuilder::GetMySQLColumnRedefinition(std::string_view table, const TOPFieldMap& field,
                                                      bool nullable) const {
  const bool isGenerated = field.Options().ContainsAll({foInKey, foAutoInc});
  return Words(BaseType(table, field), NullClause(nullable)) +
         (isGenerated ? " AUTO_INCREMENT" : GetDefaultClauseSQL(field));
}

// MySQL and SQL Server change a column only by saying all of it again.
std::string TOPDDLBuilder::RestateColumn(std::string_view table, std::string_view column,
                                         const TOPFieldMap& field, bool nullable) const {
  // Callers come here when RestatesColumns() holds; whatever is not MySQL gets the SQL Server
  // form, which says type and nullability but no default.
  const std::string name = MaybeQuoteIdentifier(column, itField);
  return AlterTablePrefix(table) +
         (SQLDialect() == dMySQL
              ? Words("MODIFY", kwColumn, name, GetMySQLColumnRedefinition(table, field, nullable))
              : Words(kwAlter, kwColumn, name, BaseType(table, field), NullClause(nullable)));
}

std::string TOPDDLBuilder::GetAlterColumnTypeSQL(std::string_view table, std::string_view column,
                                                 const TOPFieldMap& field) const {
  if (SQLDialect() == dSQLite) {
    RaiseError("GetAlterColumnTypeSQL", SErrAlterColumnNotSupported, ToString(SQLDialect()));
  }
  // Nullability is taken from the field, because a restated column without NOT NULL could lose it
  // while just its type was meant to change.
  if (RestatesColumns()) return RestateColumn(table, column, field, !IsNotNullField(field));
  const std::string name = MaybeQuoteIdentifier(column, itField);
  const std::string type = BaseType(table, field);
  return AlterTablePrefix(table) + (SQLDialect() == dOracle ? Concat("MODIFY (", name, " ", type, ")")
                                                            : Words(kwAlter, kwColumn, name, "TYPE", type));
}

// Widening a PostgreSQL serial column to BIGINT leaves its sequence an integer that ends at
// 2147483647, so the sequence must be widened as well. The result is empty for other dialects and
// for keys that are not wide and generated.
std::string TOPDDLBuilder::GetAlterAutoIncTypeSQL(std::string_view table, std::string_view column,
                                                  const TOPFieldMap& field) const {
  const bool isWideKey = field.Options().ContainsAll({foInKey, foAutoInc}) && LedraIsWideOrdinal(field);
  if (SQLDialect() != dPostGres || !isWideKey) return {};
  const TSQLDriver& driver = GetDriver();
  // Sequences have a type of their own from PostgreSQL 10 (100000) on, hence the version test; a
  // column without a sequence gives NULL and is left alone. pg_get_serial_sequence parses its
  // first argument as an identifier, so the table goes in quoted as in SQL, but takes the column
  // literally, so that one goes in as stored.
  return DoBlock(
      "GetAlterAutoIncTypeSQL",
      Format("DECLARE s text; BEGIN SELECT pg_get_serial_sequence(%s, %s) INTO s; IF s IS NOT NULL AND "
             "CAST(current_setting('server_version_num') AS integer)>=100000 THEN "
             "EXECUTE 'ALTER SEQUENCE '||s||' AS BIGINT'; END IF; END",
             driver.QuoteStringLiteral(MaybeQuoteIdentifier(table, itTable)),
             driver.QuoteStringLiteral(StoredName(MaybeQuoteIdentifier(column, itField)))),
      {table, column});
}

std::string TOPDDLBuilder::GetAlterColumnNullableSQL(std::string_view table, std::string_view column,
                                                     bool nullable, const TOPFieldMap* field) const {
  // A null field is accepted where the dialect can change nullability alone. This test must stay
  // ahead of the dereference below.
  if (SQLDialect() == dFirebird || SQLDialect() == dSQLite || (RestatesColumns() && field == nullptr)) {
    RaiseError("GetAlterColumnNullableSQL", SErrAlterColumnNotSupported, ToString(SQLDialect()));
  }
  if (RestatesColumns()) return RestateColumn(table, column, *field, nullable);
  const std::string name = MaybeQuoteIdentifier(column, itField);
  // Outside Oracle, nullable true gives DROP NOT NULL and false gives SET NOT NULL.
  return AlterTablePrefix(table) +
         (SQLDialect() == dOracle
              ? Concat("MODIFY (", name, " ", NullClause(nullable), ")")
              : Words(kwAlter, kwColumn, name, nullable ? Keyword(kwDrop) : "SET", kwNot, kwNull));
}

std::string TOPDDLBuilder::GetDropTableSQL(std::string_view table, TNameOrigin origin) const {
  return Words(kwDrop, kwTable, DroppedName(table, itTable, origin));
}

// Firebird drops a column by its bare name after DROP, without the word COLUMN.
std::string TOPDDLBuilder::GetDropColumnSQL(std::string_view table, std::string_view column,
                                            TNameOrigin origin) const {
  return AlterTablePrefix(table) +
         Words(kwDrop, IsFirebird() ? kwNone : kwColumn, DroppedName(column, itField, origin));
}

std::string TOPDDLBuilder::GetDropIndexSQL(std::string_view index, std::string_view table,
                                           TNameOrigin origin) const {
  const std::string statement = Words(kwDrop, kwIndex, DroppedName(index, itField, origin));
  // In MySQL and SQL Server an index name belongs to its table, so the statement must name the
  // table. Elsewhere the table argument is ignored and may be empty.
  if (SQLDialect() != dMySQL && SQLDialect() != dSQLServer) return statement;
  if (table.empty()) RaiseError("GetDropIndexSQL", SErrDropIndexNeedsTable, index, ToString(SQLDialect()));
  return Words(statement, kwOn, MaybeQuoteIdentifier(table, itTable));
}

std::string TOPDDLBuilder::GetDropForeignKeySQL(std::string_view table, std::string_view constraintName,
                                                TNameOrigin origin) const {
  if (SQLDialect() == dSQLite)
    RaiseError("GetDropForeignKeySQL", SErrAlterForeignKeyNotSupported, ToString(SQLDialect()));
  // MySQL says DROP FOREIGN KEY where the others say DROP CONSTRAINT.
  const std::string what = SQLDialect() == dMySQL ? Words(kwForeign, kwKey) : Keyword(kwConstraint);
  return AlterTablePrefix(table) + Words(kwDrop, what, DroppedName(constraintName, itField, origin));
}

}  // namespace ledra
