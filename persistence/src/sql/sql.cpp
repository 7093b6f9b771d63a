/*
 * Builds SELECT, INSERT, UPDATE and DELETE statements from a table name and its field maps. Each
 * method picks the fields whose flags fit the statement and writes formatted names and parameter
 * placeholders, never values. GetWhereKey supplies the condition for updates and deletes, and the
 * driver settles what depends on the dialect. Complete statements pass through Logged on their way
 * out, while bare field lists do not.
 */
#include <ledra/sql.h>

#include <algorithm>

#include <kiv/core/text.h>
#include <ledra/logging.h>

namespace ledra {
namespace {

bool IsPlainCharacter(char c) { return IsAsciiAlnum(c) || c == '_'; }

}  // namespace

// A plain name such as "price" is its own parameter name, while "unit price" and "2nd" are
// encoded. Names with the library's own prefixes are encoded as well, so a field cannot collide
// with a parameter such as the one for the returned key.
std::string LedraFieldParamName(std::string_view fieldName) {
  const bool isPlain = !fieldName.empty() && !IsAsciiDigit(fieldName[0]) &&
                       std::all_of(fieldName.begin(), fieldName.end(), IsPlainCharacter);
  const bool isOurs = StartsWithText(fieldName, "ledra_") || StartsWithText(fieldName, "_ledra_");
  return isPlain && !isOurs ? std::string(fieldName) : LedraEncodedParamName(fieldName);
}

// "unit price" and "unit-price" both turn into "unit_price", and only the hash of the original
// name keeps them apart. Replacement goes byte by byte, so a two-byte UTF-8 letter gives two
// underscores.
std::string LedraEncodedParamName(std::string_view fieldName) {
  std::string name = "ledra_c_";
  for (const char c : fieldName) name += IsPlainCharacter(c) ? c : '_';
  return Concat(name, "_", LedraNameHash(fieldName));
}

std::string TOPSQLBuilder::GetSelectSQL(std::string_view table, TOPFieldSpan fields,
                                        TSQLSelectOptions options) const {
  const bool listOnly = options.Contains(soFieldListOnly);
  // A bare field list has no FROM, so an empty table name is not rejected at this point.
  const std::string source = listOnly ? "" : TableFor("GetSelectSQL", table);
  const std::string prefix = ColumnPrefix(table, options.Contains(soPrependTable));
  std::string columns;
  for (const TOPFieldMap* field : fields) {
    if (!field->Has(foInSelect)) continue;
    AddSep(columns, stComma);
    columns.append(prefix).append(FormatFieldIdentifier(field->FieldName()));
  }
  // If no field can be selected, the result is empty text and not an error.
  return listOnly || columns.empty() ? columns : Logged(Words(kwSelect, columns, kwFrom, source));
}

std::string TOPSQLBuilder::GetInsertSQL(std::string_view table, TOPFieldSpan fields,
                                        TSQLInsertOptions options) const {
  const std::string target = TableFor("GetInsertSQL", table);
  const std::string prefix = ColumnPrefix(table, options.Contains(ioPrependTable));
  std::string columns;
  std::string values;
  for (const TOPFieldMap* field : fields) {
    // Both lists grow in the same pass, so each placeholder stays in the position of its column.
    if (!field->Has(foInInsert) || field->Has(foAutoInc)) continue;
    AddSep(columns, stComma);
    columns.append(prefix).append(FormatFieldIdentifier(field->FieldName()));
    AddSep(values, stComma);
    values.append(":").append(GetParamName(*field));
  }
  const std::string columnList = options.Contains(ioSkipFieldList) ? "" : Concat("(", columns, ")");
  // An INSERT without columns has no common form, so the driver writes it. With ioSkipFieldList
  // the values rely on the table's own column order.
  std::string sql = columns.empty()
                        ? GetDriver().GetEmptyInsertSQL(target, FirstAutoIncColumn(fields))
                        : Words(kwInsert, kwInto, target, columnList, kwValues, Concat("(", values, ")"));
  return Logged(AddAutoIncRetrieval(std::move(sql), fields));
}

std::string TOPSQLBuilder::GetUpdateSQL(std::string_view table, TOPFieldSpan fields,
                                        TSQLUpdateOptions options) const {
  constexpr std::string_view Method = "GetUpdateSQL";
  const std::string target = TableFor(Method, table);
  const std::string prefix = ColumnPrefix(table, options.Contains(uoPrependTable));
  // SQL Server refuses to set an IDENTITY column, even to its own value.
  const bool skipsAutoInc = SQLDialect() == dSQLServer;
  std::string assignments;
  for (const TOPFieldMap* field : fields) {
    if (!field->Has(foInUpdate) || (skipsAutoInc && field->Has(foAutoInc))) continue;
    AddSep(assignments, stComma);
    AddEquation(assignments, prefix, *field);
  }
  if (assignments.empty()) RaiseError(Method, SErrNoUpdatableFields, table);
  if (options.Contains(uoFieldListOnly)) return assignments;
  // Without a condition this changes every row, unless the caller appends one.
  if (options.Contains(uoSkipWhere)) return Logged(Words(kwUpdate, target, kwSet, assignments));

  const std::string key = GetWhereKey(table, fields, UpdateToWhereOptions(options));
  // An error is raised here because an UPDATE without a key would reach the whole table.
  if (key.empty()) RaiseError(Method, SErrUpdateNoKeyFields);
  return Logged(Words(kwUpdate, target, kwSet, assignments, kwWhere, key));
}

std::string TOPSQLBuilder::GetDeleteSQL(std::string_view table, TOPFieldSpan fields,
                                        TSQLDeleteOptions options) const {
  constexpr std::string_view Method = "GetDeleteSQL";
  const std::string target = TableFor(Method, table);
  const std::string key = GetWhereKey(table, fields, DeleteToWhereOptions(options));
  // The same guard as for updates: without a key, every row would be deleted.
  if (key.empty()) RaiseError(Method, SErrDeleteNoKeyFields);
  return Logged(Words(kwDelete, kwFrom, target, kwWhere, key));
}

// The row is kept and only marked. The mark has a parameter name of its own, so its value is
// supplied separately from the object's fields.
std::string TOPSQLBuilder::GetSoftDeleteSQL(std::string_view table, TOPFieldSpan fields,
                                            const TOPFieldMap& softDeleteField) const {
  constexpr std::string_view Method = "GetSoftDeleteSQL";
  const std::string target = TableFor(Method, table);
  const std::string key = GetWhereKey(table, fields);
  if (key.empty()) RaiseError(Method, SErrDeleteNoKeyFields);
  const std::string mark =
      Concat(FormatFieldIdentifier(softDeleteField.FieldName()), " = :", LedraSoftDeleteParam);
  return Logged(Words(kwUpdate, target, kwSet, mark, kwWhere, key));
}

// Each key field gives an equation in parentheses, and these are joined by AND. Empty text means
// that there is no key field, which the callers must check before they write WHERE.
std::string TOPSQLBuilder::GetWhereKey(std::string_view table, TOPFieldSpan fields,
                                       TSQLWhereOptions options) const {
  std::string condition;
  for (const TOPFieldMap* field : fields) {
    if (!field->Has(foInKey)) continue;
    AddSep(condition, stAnd);
    AddEquation(condition += '(', ColumnPrefix(table, options.Contains(woPrependTable)), *field);
    condition += ')';
  }
  return condition;
}

std::string TOPSQLBuilder::QualifiedIdentifier(std::string_view table, std::string_view field) const {
  return Concat(Identifier(table, itTable), ".", FormatFieldIdentifier(field));
}

// Only an appended character changes the name of the column itself, as from "order" to "order_".
// Quotes belong to the SQL text and not to the name, so in the other cases it stays as it is.
std::string TOPSQLBuilder::PhysicalName(std::string_view name) const {
  const bool appends =
      !Options.Contains(sboQuoteIdentifiers) && GetDriver().ReservedWordStrategy == rwsAppendChar;
  return appends ? GetDriver().TransformIdentifier(name) : std::string(name);
}

std::string TOPSQLBuilder::AddAutoIncRetrieval(std::string sql, TOPFieldSpan fields) const {
  const std::string column = FirstAutoIncColumn(fields);
  if (column.empty()) return sql;
  switch (GetDriver().AutoIncRetrieval()) {
    case airSameBatch:
      // NOCOUNT holds back the row count of the INSERT, so that the key is the first result to
      // arrive.
      return Concat("SET NOCOUNT ON; ", sql, "; SET NOCOUNT OFF; ", GetPostInsertValueSQL());
    case airReturningInto:
      // The executor looks up this parameter by name and reads the key from it after the INSERT.
      return Concat(sql, " RETURNING ", column, " INTO :", LedraReturnParam);
    default:
      // This also serves dialects without RETURNING, for which the clause is empty and the INSERT
      // stays unchanged.
      return std::move(sql) + GetReturningClause(fields);
  }
}

std::string TOPSQLBuilder::GetReturningClause(TOPFieldSpan fields) const {
  if (!SupportsReturningClause()) return {};
  std::string columns;
  for (const TOPFieldMap* field : fields) {
    if (!field->Has(foAutoInc)) continue;
    AddSep(columns, stComma);
    columns += FormatFieldIdentifier(field->FieldName());
  }
  return columns.empty() ? columns : " RETURNING " + columns;
}

// A driver may refuse even a plain name, and the encoded form then takes its place.
std::string TOPSQLBuilder::GetParamName(const TOPFieldMap& field) const {
  std::string name = LedraFieldParamName(field.FieldName());
  if (!GetDriver().IsValidParamName(name)) name = LedraEncodedParamName(field.FieldName());
  return name;
}

TSQLWhereOptions TOPSQLBuilder::UpdateToWhereOptions(TSQLUpdateOptions options) const {
  return options.Contains(uoPrependTable) ? TSQLWhereOptions{woPrependTable} : TSQLWhereOptions();
}

TSQLWhereOptions TOPSQLBuilder::DeleteToWhereOptions(TSQLDeleteOptions options) const {
  return options.Contains(doPrependTable) ? TSQLWhereOptions{woPrependTable} : TSQLWhereOptions();
}

std::string TOPSQLBuilder::TableFor(std::string_view method, std::string_view table) const {
  if (table.empty()) RaiseError(method, SErrEmptyTableName);
  return Identifier(table, itTable);
}

// The sboAlwaysPrependTable option wins over the choice made for a single call. The dot is part of
// the prefix, so callers can put it straight before a column.
std::string TOPSQLBuilder::ColumnPrefix(std::string_view table, bool wanted) const {
  return wanted || Options.Contains(sboAlwaysPrependTable) ? Identifier(table, itTable) + '.' : "";
}

// Empty text tells AddAutoIncRetrieval that there is no key to fetch.
std::string TOPSQLBuilder::FirstAutoIncColumn(TOPFieldSpan fields) const {
  for (const TOPFieldMap* field : fields) {
    if (field->Has(foAutoInc)) return FormatFieldIdentifier(field->FieldName());
  }
  return {};
}

void TOPSQLBuilder::AddEquation(std::string& text, std::string_view prefix, const TOPFieldMap& field) const {
  text.append(prefix).append(FormatFieldIdentifier(field.FieldName()));
  AddSep(text, stEqual);
  text.append(":").append(GetParamName(field));
}

// Returns the text it was given, so it can wrap the result in a return statement.
std::string TOPSQLBuilder::Logged(std::string sql) const {
  Logger().Log(this, lkSQL, sql);
  return sql;
}

}  // namespace ledra
