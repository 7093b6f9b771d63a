// The statements that create one table, foreign key or index.

#include <algorithm>

#include <kiv/core/text.h>
#include <ledra/ddl.h>
#include <ledra/fieldvalue.h>
#include <ledra/m2m.h>
#include <ledra/registry.h>
#include <ledra/relations.h>

namespace ledra {
namespace {

bool IsKey(const TOPFieldMap* field) { return field->Has(foInKey); }
bool IsGeneratedKey(const TOPFieldMap* field) { return field->Options().ContainsAll({foInKey, foAutoInc}); }

}  // namespace

// The method name is passed in so that an error names the public method that was called.
std::string TOPDDLBuilder::CreateTableHead(std::string_view method, std::string_view table,
                                           TSQLCreateOptions options) const {
  const bool guarded = options.Contains(coIfNotExists);
  // Raises instead of leaving the guard out, since the caller would otherwise get a statement that
  // fails on an existing table.
  if (guarded && !SupportsIfNotExists()) {
    RaiseError(method, SErrIfNotExistsNotSupported, ToString(SQLDialect()));
  }
  return Words(kwCreate, kwTable, guarded ? "IF NOT EXISTS" : "",
               MaybeQuoteIdentifier(table, itTable, options.Contains(coForceQuotes)));
}

// Checks its input, then collects the columns in body and the key columns in keys, and adds one
// PRIMARY KEY constraint at the end if keys has anything in it.
std::string TOPDDLBuilder::GetCreateSQL(std::string_view table, TOPFieldSpan fields,
                                        std::string_view constraintName, TSQLCreateOptions options) const {
  constexpr std::string_view Method = "GetCreateSQL";
  if (table.empty()) RaiseError(Method, SErrEmptyTableName);
  if (fields.empty()) RaiseError(Method, SErrDDLEmptyFieldMap);
  const std::string head = CreateTableHead(Method, table, options);
  // A generated key column is left out of the PRIMARY KEY constraint below, so it cannot share the
  // key with a second column. Two key fields are fine as long as neither is generated.
  if (std::count_if(fields.begin(), fields.end(), IsKey) > 1 &&
      std::any_of(fields.begin(), fields.end(), IsGeneratedKey)) {
    RaiseError(Method, SErrAutoIncCompositeKey, table);
  }

  const std::string_view lineBreak = options.Contains(coForceNewLine) ? "\n  " : "";
  std::string body;
  std::string keys;
  for (const TOPFieldMap* field : fields) {
    const std::string column =
        MaybeQuoteIdentifier(field->FieldName(), itField, options.Contains(coForceQuotes));
    // A line break follows a separator that was added; the break before the first column comes
    // from the final Concat.
    if (AddSep(body, stComma)) body += lineBreak;
    // The driver supplies the entire column here. As the column is not added to keys, that text
    // must itself declare the primary key.
    if (IsGeneratedKey(field)) {
      body += GetDriver().GetAutoIncColumnSQL(column, LedraIsWideOrdinal(*field));
      continue;
    }
    body += Words(column, GetPropertyDefSQL(table, *field));
    if (!IsKey(field)) continue;
    // Firebird wants NOT NULL spelled out on key columns. For a required field GetPropertyDefSQL
    // has already written it, and it must not appear twice.
    if (IsFirebird() && !field->Has(foRequired)) body += " " + NullClause(false);
    AddSep(keys, stComma);
    keys += column;
  }
  // Empty when the table has no key or a generated one. Otherwise the constraint is named even for
  // a single column; a name from the caller is checked, and an empty one is replaced by a derived
  // name.
  if (!keys.empty()) {
    const std::string name =
        constraintName.empty() ? GetConstraintName(table, "", ctPrimaryKey) : CheckedName(constraintName);
    body += Concat(", ", lineBreak, Words(kwConstraint, name, kwPrimaryKey), "(", keys, ")");
  }
  return Concat(head, " (", lineBreak, body, lineBreak, ")", GetDriver().GetTableOptionsSQL());
}

// "FOREIGN KEY (column) REFERENCES table(key)".
std::string TOPDDLBuilder::References(std::string_view column, std::string_view table, std::string_view key,
                                      bool cascade, TSQLCreateOptions options) const {
  // Takes raw names and quotes them here, so a caller must not pass names that are already quoted.
  const bool force = options.Contains(coForceQuotes);
  return Words(kwForeign, kwKey, Concat("(", MaybeQuoteIdentifier(column, itField, force), ")"), kwReferences,
               Concat(MaybeQuoteIdentifier(table, itTable, force), "(",
                      MaybeQuoteIdentifier(key, itField, force), ")"),
               cascade ? Words(kwOn, kwDelete, kwCascade) : "");
}

// Builds the ALTER TABLE statement for any dialect without asking whether it can run there;
// GetAddForeignKeySQL makes that test, and GetInlineForeignKeySQL reuses the text.
std::string TOPDDLBuilder::ForeignKeyStatement(std::string_view childTable, std::string_view column,
                                               std::string_view parentTable, std::string_view parentKey,
                                               bool cascade, std::string_view constraintName,
                                               TSQLCreateOptions options) const {
  const std::string name = constraintName.empty() ? GetConstraintName(childTable, parentTable, ctForeignKey)
                                                  : CheckedName(constraintName);
  const std::string child = MaybeQuoteIdentifier(childTable, itTable, options.Contains(coForceQuotes));
  std::string statement = Words(kwAlter, kwTable, child, kwAdd, kwConstraint, name,
                                References(column, parentTable, parentKey, cascade, options));
  // PostgreSQL has no IF NOT EXISTS for constraints, so the guard takes a DO block that looks in
  // the catalog first. Other dialects get the plain statement and no error, unlike
  // CreateTableHead.
  if (!options.Contains(coIfNotExists) || SQLDialect() != dPostGres) return statement;

  const TSQLDriver& driver = GetDriver();
  // A constraint name is unique per table and not per database, hence the test on conrelid too.
  // conname is compared as text, so it needs the name as stored, while to_regclass parses an
  // identifier and needs the quoted form.
  return DoBlock(
      "GetAddForeignKeySQL",
      Format("BEGIN IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = %s AND conrelid = "
             "to_regclass(%s)) THEN %s; END IF; END",
             driver.QuoteStringLiteral(StoredName(name)), driver.QuoteStringLiteral(child), statement),
      {childTable, column, parentTable, parentKey, name});
}

// SQLite has foreign keys only in CREATE TABLE.
std::string TOPDDLBuilder::GetAddForeignKeySQL(std::string_view childTable, std::string_view column,
                                               std::string_view parentTable, std::string_view parentKey,
                                               bool cascade, std::string_view constraintName,
                                               TSQLCreateOptions options) const {
  if (SQLDialect() == dSQLite)
    RaiseError("GetAddForeignKeySQL", SErrAlterForeignKeyNotSupported, ToString(SQLDialect()));
  return ForeignKeyStatement(childTable, column, parentTable, parentKey, cascade, constraintName, options);
}

std::string TOPDDLBuilder::GetForeignKeySQL(const TOPRelationDef& relation, const TOPRegistry& registry,
                                            TSQLCreateOptions options) const {
  return RelationSQL("CreateForeignKey", relation, registry, options);
}

// Turns the two classes into table names and the parent's key column, then goes through
// GetAddForeignKeySQL. On SQLite it therefore raises, even for a valid relation.
std::string TOPDDLBuilder::RelationSQL(std::string_view method, const TOPRelationDef& relation,
                                       const TOPRegistry& registry, TSQLCreateOptions options) const {
  const TPersisterDef& child = Registered(method, registry, relation.ChildClass, SErrFKChildNotRegistered);
  const TPersisterDef& parent = Registered(method, registry, relation.ParentClass, SErrFKParentNotRegistered);
  return GetAddForeignKeySQL(child.GetTableName(), relation.ForeignKey, parent.GetTableName(),
                             KeyOf(method, parent, SErrFKParentNoPrimaryKey).FieldName(), relation.DBCascade,
                             relation.ConstraintName, options);
}

// The clause of the ALTER TABLE statement, which every dialect also takes inside CREATE TABLE.
std::string TOPDDLBuilder::GetInlineForeignKeySQL(const TOPRelationDef& relation, const TOPRegistry& registry,
                                                  TSQLCreateOptions options) const {
  constexpr std::string_view Method = "CreateForeignKey";
  // With the guard left in, PostgreSQL would get a DO block, which does not start with the prefix
  // cut off below. The options are a copy, so the caller's set does not change.
  options.Exclude(coIfNotExists);
  const TPersisterDef& child = Registered(Method, registry, relation.ChildClass, SErrFKChildNotRegistered);
  const TPersisterDef& parent = Registered(Method, registry, relation.ParentClass, SErrFKParentNotRegistered);
  // Calls ForeignKeyStatement directly, because GetAddForeignKeySQL refuses SQLite, the dialect
  // that can have its foreign keys in no other place.
  const std::string statement =
      ForeignKeyStatement(child.GetTableName(), relation.ForeignKey, parent.GetTableName(),
                          KeyOf(Method, parent, SErrFKParentNoPrimaryKey).FieldName(), relation.DBCascade,
                          relation.ConstraintName, options);
  // Must match the start of ForeignKeyStatement exactly, quoting included. From "ALTER TABLE
  // Orders ADD CONSTRAINT fk FOREIGN KEY ..." what remains is "CONSTRAINT fk FOREIGN KEY ..."; if
  // the two ever differ, the result is empty.
  const std::string prefix =
      Words(kwAlter, kwTable,
            MaybeQuoteIdentifier(child.GetTableName(), itTable, options.Contains(coForceQuotes)), kwAdd) +
      ' ';
  return statement.starts_with(prefix) ? statement.substr(prefix.size()) : "";
}

std::string TOPDDLBuilder::GetCreateJunctionTableSQL(const TOPManyToManyDef& link,
                                                     const TOPRegistry& registry,
                                                     TSQLCreateOptions options) const {
  constexpr std::string_view Method = "GetCreateJunctionTableSQL";
  const TPersisterDef& a = Registered(Method, registry, link.ClassA, SErrJunctionClassANotRegistered);
  const TPersisterDef& b = Registered(Method, registry, link.ClassB, SErrJunctionClassBNotRegistered);
  const TOPFieldMap& keyA = KeyOf(Method, a, SErrJunctionClassANoPrimaryKey);
  const TOPFieldMap& keyB = KeyOf(Method, b, SErrJunctionClassBNoPrimaryKey);
  const std::string& table = link.JunctionTable;
  const std::string columnA =
      MaybeQuoteIdentifier(link.ForeignKeyA, itField, options.Contains(coForceQuotes));
  const std::string columnB =
      MaybeQuoteIdentifier(link.ForeignKeyB, itField, options.Contains(coForceQuotes));

  // The columns copy the bare types of the two keys, since a default or a uniqueness of the
  // parent's key has no place here. The key over both columns lets a pair occur once while either
  // side may repeat.
  std::vector<std::string> parts = {
      Words(columnA, BaseType(table, keyA), kwNot, kwNull),
      Words(columnB, BaseType(table, keyB), kwNot, kwNull),
      Concat(Words(kwConstraint, GetConstraintName(table, "", ctPrimaryKey), kwPrimaryKey), "(", columnA,
             ", ", columnB, ")"),
  };
  // Without DBCascade the table gets no foreign keys at all, just the two columns and the key.
  if (link.DBCascade) {
    // Passes the raw names and not columnA and columnB, which are already quoted and would be
    // quoted again.
    parts.push_back(References(link.ForeignKeyA, a.GetTableName(), keyA.FieldName(), true, options));
    parts.push_back(References(link.ForeignKeyB, b.GetTableName(), keyB.FieldName(), true, options));
  }
  return Concat(CreateTableHead(Method, table, options), " (", Join(parts, ", "), ")",
                GetDriver().GetTableOptionsSQL());
}

std::string TOPDDLBuilder::GetCreateIndexSQL(std::string_view table, const TOPIndexDef& index,
                                             TSQLCreateOptions options) const {
  const bool force = options.Contains(coForceQuotes);
  std::vector<std::string> columns;
  for (const std::string_view piece : Split(index.Fields, ',')) {
    // Blanks around a name are trimmed and empty pieces dropped, so "A, ,B" gives the columns A
    // and B.
    if (!Trim(piece).empty()) columns.push_back(MaybeQuoteIdentifier(Trim(piece), itField, force));
  }
  // In other dialects coIfNotExists is passed over without an error, and the statement fails if
  // the index is there already.
  const bool guarded =
      options.Contains(coIfNotExists) && (SQLDialect() == dPostGres || SQLDialect() == dSQLite);
  return Concat("CREATE INDEX ", guarded ? "IF NOT EXISTS " : "", CheckedName(index.Name), " ON ",
                MaybeQuoteIdentifier(table, itTable, force), " (", Join(columns, ", "), ")");
}

// Looks a class up and raises the caller's message if it is missing. The reference points at the
// registry's own entry, so it must not outlive that entry.
const TPersisterDef& TOPDDLBuilder::Registered(std::string_view method, const TOPRegistry& registry,
                                               TClass type, std::string_view message) const {
  const TPersisterDef* definition = registry.FindPersister(type);
  if (definition == nullptr) RaiseError(method, message, type == nullptr ? "(nil)" : type->Name());
  return *definition;
}

// Expects a definition that Registered has returned. A class without a primary key raises the
// caller's message with the class name, so callers can use the result unchecked.
const TOPFieldMap& TOPDDLBuilder::KeyOf(std::string_view method, const TPersisterDef& definition,
                                        std::string_view message) const {
  const TOPFieldMap* key = definition.FieldMap()->FindPrimaryKeyField();
  if (key == nullptr) RaiseError(method, message, definition.PersistedClass->Name());
  return *key;
}

}  // namespace ledra
