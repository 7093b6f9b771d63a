// Creating and changing schemas on the real engines.

#include <kiv/core/text.h>
#include <kiv/db/query.h>
#include <kiv/test/scripted.h>

#include "sql/fixtures.h"

namespace ledra::sqltest {
namespace {

using enum TEngine;

// Purchase is registered before the Customer table it refers to, so creation has to cope with a
// foreign key to a table that comes later. With the junction table for the tags, the mapping
// yields four tables.
void MapShop(TMapping& mapping) {
  mapping.Table<1>("Purchase",
                   {Key(), Column<int>("Customer"), Column<TCurrency>("Total"), Column<TDateTime>("Due")},
                   {{"Due,Total", "ix_due"}});
  mapping.Table<2>("Customer",
                   {Column<int>("Id", {foInKey, foAutoInc}), Column<std::string>("Mail", {foUnique}, 50),
                    Column<std::string>("Land", {foRequired}, 2, "NL"), Column<bool>("Vip"),
                    Column<TVariant>("Notes"), Column<double>("Score"), Column<TMemoryStream*>("Photo")});
  mapping.Table<3>("Tag", {Column<std::string>("Id", {foInKey}, 20)});
  mapping.Relate<2, 1>("Customer", true);
  mapping.Links.RegisterManyToMany<TEntity<2>, TEntity<3>>("CustomerTag", "Customer", "Tag", true);
}

// Combines a real database with an empty mapping, which each test fills before it calls the
// migrator. The helpers build a new tracker or builder per call, so they keep nothing between
// calls.
class Migration : public TEngineTest, protected TMapping {
 protected:
  TOPMigrationTracker Tracker() const { return {Db, "", Dialect()}; }

  std::unique_ptr<TOPDDLBuilder> Builder() const {
    auto builder = std::make_unique<TOPDDLBuilder>();
    builder->SetSQLDialect(Dialect());
    return builder;
  }

  TOPSchemaDiffArray Differences() const {
    // The temporary builder lives until the end of this full expression, so its raw pointer is
    // valid throughout the comparison.
    return TOPSchemaDiff::Compare(Registry, Relations, Links, Catalog(), Builder().get());
  }

  // Engines fold unquoted names to different cases, hence the lower case.
  std::string TableNames() const { return LowerCase(Join(Db.GetTableNames(), " ")); }
};

INSTANTIATE_TEST_SUITE_P(All, Migration, testing::ValuesIn(test::AllEngines),
                         testing::PrintToStringParamName());

TEST_P(Migration, ACreatedSchemaMatchesItsMappingAndCascades) {
  MapShop(*this);
  Migrator.CreateSchema(Db, {coForceNewLine});
  EXPECT_THAT(Differences(), IsEmpty());
  EXPECT_THAT(Tracker().GetMigrationHistory(),
              ElementsAre(testing::FieldsAre(1, testing::SizeIs(19), "Initial schema creation")));

  // The customer's Id is left to the database and must become 1, because the rows of Purchase and
  // CustomerTag refer to it by that number.
  Execute({"INSERT INTO Customer (Mail) VALUES ('a')", "INSERT INTO Purchase (Id, Customer) VALUES (1, 1)",
           "INSERT INTO Tag VALUES ('t')", "INSERT INTO CustomerTag VALUES (1, 't')"});
  EXPECT_THROW(Execute({"INSERT INTO Customer (Mail) VALUES ('a')"}), EDbServerError);
  EXPECT_EQ(Rows("SELECT Land FROM Customer"), "NL");
  TDbQuery photo(Db, "UPDATE Customer SET Photo = :photo");
  // A zero byte, a byte that is not valid UTF-8 and a quote would each suffer if the blob were
  // handled as text. The expected string needs its explicit length because of the zero byte.
  photo.ParamByName("photo").SetAsBlob(TBytes{0, 255, '\''});
  photo.ExecSQL();
  EXPECT_EQ(Rows("SELECT Photo FROM Customer"), std::string("\0\xFF'", 3));
  Execute({"DELETE FROM Customer"});
  // The union is empty only if the delete cascaded both to the purchases and to the junction
  // table.
  EXPECT_EQ(Rows("SELECT Id FROM Purchase UNION SELECT Customer FROM CustomerTag"), "");
}

TEST_P(Migration, GuardedCreationCanBeRepeatedAndAddsWhatIsMissing) {
  MapShop(*this);
  const auto builder = Builder();
  for (const std::string& statement :
       builder->GetGuardedSchemaSQL(Db, Registry, Relations, Links, {coIfNotExists})) {
    if (!StartsWithText(statement, "CREATE TABLE")) continue;
    EXPECT_EQ(StartsWithText(statement, "CREATE TABLE IF NOT EXISTS "),
              builder->GetDriver().SupportsIfNotExists())
        << statement;
  }
  Migrator.CreateSchema(Db, {coIfNotExists});
  // The second run has to restore just this index, and the third finds everything in place. The
  // history still has one entry, so repeated creation records no new version.
  Execute({Builder()->GetDropIndexSQL("ix_due", "Purchase")});
  Migrator.CreateSchema(Db, {coIfNotExists});
  Migrator.CreateSchema(Db, {coIfNotExists});
  EXPECT_THAT(Differences(), IsEmpty());
  EXPECT_THAT(Tracker().GetMigrationHistory(), testing::SizeIs(1));
}

TEST_P(Migration, AFailedStepKeepsTheVersionsBeforeItAndARerunFinishes) {
  // A separate mapping creates version 1 of the table, so that the fixture's own mapping can
  // describe the changed one.
  TMapping old;
  old.Table<1>("Item", {Key(), Column<std::string>("Title", {}, 10)}, {{"Title", "ix_old"}});
  old.Migrator.CreateSchema(Db);
  Execute({"INSERT INTO Item VALUES (1, 'tea')"});

  // SQLite can't change the type of an existing column, so the title keeps its length there.
  Table<1>("Item",
           {Key(), Column<std::string>("Title", {}, On(SQLite) ? 10 : 30),
            Column<int>("Stock", {foRequired}, 0, 5), Column<int>("Code", {foUnique})},
           {{"Stock", "ix_new"}});
  bool fails = true;
  // The existing row gets the default stock of 5, and this step receives version 2, which makes 7.
  Migrator.RegisterMigration(1, 2, [](TDbConnection& db, int version) {
    db.ExecuteDirect(Format("UPDATE Item SET Stock = Stock + %d", version));
  });
  Migrator.RegisterMigration(2, 3, [&](TDbConnection& db, int) {
    // The update runs before the exception, so a stock of 7 afterwards shows that it was rolled
    // back. Were the first step repeated in the rerun, the result would be (7 + 2) * 10 = 90 and
    // not 70.
    db.ExecuteDirect("UPDATE Item SET Stock = Stock * 10");
    if (fails) throw std::range_error("not yet");
  });
  // This transaction is attached to the connection but not yet started. The migrator may use
  // transactions of its own, but must put this one back even when a step throws.
  TDbTransaction callers(Db);
  EXPECT_THROW(Migrator.MigrateSchema(Db, 3), std::range_error);
  EXPECT_EQ(Tracker().GetCurrentVersion(), 2);
  EXPECT_EQ(Db.Transaction(), &callers);
  EXPECT_EQ(Rows("SELECT Title, Stock FROM Item"), "tea|7");

  fails = false;
  EXPECT_THROW(Migrator.MigrateSchema(Db, 3), ELedra) << "That query has started the caller's transaction";
  // Under this policy the migrator commits the transaction that the query above started, instead
  // of refusing to run.
  Migrator.TransactionPolicy = mtpCommitCaller;
  const TOPMigrationResult second = Migrator.MigrateSchema(Db, 3);
  // Version 2 was recorded with its schema changes, so the rerun finds no differences and executes
  // only the step from 2 to 3.
  EXPECT_EQ(std::tuple(second.StartVersion, second.ReachedVersion, second.DiffsFound, second.StepsExecuted),
            std::tuple(2, 3, 0U, 1U));
  EXPECT_EQ(Migrator.MigrateSchema(Db, 3).StepsExecuted, 0U);
  EXPECT_EQ(Tracker().GetMigrationHistory().size(), 3U);
  EXPECT_EQ(Rows("SELECT Stock FROM Item"), "70");
}

TEST_P(Migration, AFailedListKeepsItsHeadOnlyWhereDDLIsNotTransactional) {
  // The second statement is malformed, so c is not created on any engine. Whether a survives
  // depends on whether the engine can roll back a CREATE TABLE.
  const std::string statements[] = {"CREATE TABLE a (n INT)", "CREATE TABLE (", "CREATE TABLE c (n INT)"};
  const auto error = Caught<ELedraDDL>([&] { Builder()->ExecDDLList(&Db, statements); });
  EXPECT_EQ(Contains(error.Message(), "Statement 2 of 3"), On(SQLite, Postgres));
  EXPECT_EQ(TableNames(), On(SQLite, Postgres) ? "" : "a");
}

// A VARCHAR holds 8,191 characters of UTF-8 on Firebird and 16,383 on MariaDB, so longer text becomes a memo
// there; a CHAR holds 255 on MariaDB, so longer text of a fixed size becomes a VARCHAR there. Each is a table
// of its own, since MariaDB also limits the size of a row.
TEST_P(Migration, LongTextColumnsAreCreatedAndHoldTheirWholeLength) {
  struct TCase {
    std::string Table;
    int Length;
    bool IsFixed;
  };
  // The lengths lie at or just past the limits: 8191 and 8192 for Firebird, 16384 for MariaDB's
  // VARCHAR and 256 for its CHAR.
  const TCase cases[] = {{"Doc1", 8191, false},  {"Doc2", 8192, false},  {"Doc3", 16000, false},
                         {"Doc4", 16384, false}, {"Doc5", 32768, false}, {"Doc6", 256, true},
                         {"Doc7", 8192, true}};
  // The table number is a template argument and must be a constant, so these calls can't be made
  // in a loop over the cases.
  Table<1>(cases[0].Table, {Key(), Column<std::string>("A", {}, cases[0].Length)});
  Table<2>(cases[1].Table, {Key(), Column<std::string>("A", {}, cases[1].Length)});
  Table<3>(cases[2].Table, {Key(), Column<std::string>("A", {}, cases[2].Length)});
  Table<4>(cases[3].Table, {Key(), Column<std::string>("A", {}, cases[3].Length)});
  Table<5>(cases[4].Table, {Key(), Column<std::string>("A", {}, cases[4].Length)});
  // A minimum equal to the maximum is what makes the text one of fixed size.
  Table<6>(cases[5].Table, {Key(), Column<std::string>("A", {}, cases[5].Length)})
      .FieldMap()
      ->FindByPropertyName("A")
      ->MinSize = cases[5].Length;
  Table<7>(cases[6].Table, {Key(), Column<std::string>("A", {}, cases[6].Length)})
      .FieldMap()
      ->FindByPropertyName("A")
      ->MinSize = cases[6].Length;
  Migrator.CreateSchema(Db);
  EXPECT_THAT(Differences(), IsEmpty());
  for (const auto& [name, length, isFixed] : cases) {
    std::string text;
    // Each character takes two bytes, so 8191 characters are 16382 bytes. A column measured in
    // bytes would be too short for them.
    for (int n = 0; n < length; ++n) text += "\xC3\xA9";
    TDbQuery insert(Db, Format("INSERT INTO %s VALUES (1, :a)", name));
    insert.ParamByName("a").SetAsString(text);
    insert.ExecSQL();
    EXPECT_EQ(Rows("SELECT A FROM " + name), text) << name;
  }
}

TEST_P(Migration, AFailedStatementCarriesTheEnginesCode) {
  const auto error = Caught<ELedraDDL>([&] { Builder()->ExecDDL(&Db, "CREATE TABLE ("); });
  // Engines differ in what they report: a number, an SQLSTATE or both. One of them is enough.
  EXPECT_TRUE(error.ErrorCode != 0 || !error.SQLState.empty());
  EXPECT_FALSE(error.CauseClassName.empty());
}

TEST_P(Migration, DDLRunsBesideAnActiveTransactionOrIsRefused) {
  Execute({"CREATE TABLE a (n INT)"});
  TDbTransaction callers(Db);
  Execute({"INSERT INTO a VALUES (1)"});
  if (On(Postgres, Firebird)) {
    // Table b outlives the caller's rollback below, so the statement can't have run inside the
    // caller's transaction. On the other engines it must be refused, since the open transaction
    // has to stay active and keep its right to undo the insert.
    Builder()->ExecDDL(&Db, "CREATE TABLE b (n INT)");
  } else {
    EXPECT_THROW(Builder()->ExecDDL(&Db, "CREATE TABLE b (n INT)"), ELedraDDL);
  }
  EXPECT_TRUE(callers.Active());
  EXPECT_EQ(Db.Transaction(), &callers);
  callers.Rollback();
  EXPECT_EQ(Rows("SELECT n FROM a"), "");
  EXPECT_EQ(TableNames(), On(Postgres, Firebird) ? "a b" : "a");
}

TEST_P(Migration, DropsHitTheLeftoversAndNotTheirNamesakes) {
  const auto quoted = [&](const char* name) { return Builder()->GetDriver().QuoteIdentifier(name); };
  // Item holds both a column with the reserved name order and one called order_. An index and a
  // foreign key hang on the parts to be dropped, so these have to be dealt with before the column
  // and the Legacy table can go.
  Execute({Format("CREATE TABLE %s (n INT NOT NULL PRIMARY KEY)", quoted("Legacy")),
           Format("CREATE TABLE Item (Id INT NOT NULL PRIMARY KEY, %s INT, order_ INT, "
                  "CONSTRAINT %s FOREIGN KEY (Id) REFERENCES %s(n) ON DELETE CASCADE)",
                  quoted("order"), quoted("Old Key"), quoted("Legacy")),
           Format("CREATE INDEX %s ON Item (%s)", quoted("Index"), quoted("order")),
           Format("INSERT INTO %s VALUES (1)", quoted("Legacy")), "INSERT INTO Item VALUES (1, 2, 3)"});
  Table<1>("Item", {Key(), Column<int>("order")});
  // With this strategy the mapped property order stands for the column order_, which leaves the
  // column order unmapped.
  Migrator.ReservedWordStrategy = rwsAppendChar;

  EXPECT_EQ(Migrator.MigrateSchema(Db, 1, {moKeepIndexes}).StatementsExecuted, On(SQLite) ? 0U : 1U);
  EXPECT_EQ(Rows("SELECT * FROM Item"), "1|2|3");
  // Only now are drops allowed. The row 1|2|3 becomes 1|3, so the value 2 of order went and the 3
  // of order_ stayed.
  Migrator.MigrateSchema(Db, 2, {moAllowDropColumn, moAllowDropTable});
  EXPECT_EQ(Rows("SELECT * FROM Item"), "1|3");
  EXPECT_FALSE(Catalog().TableExists("Legacy"));
}

TEST_P(Migration, ANullabilityChangeDoesNotSmuggleInANarrowing) {
  Execute({"CREATE TABLE Item (Id INT NOT NULL PRIMARY KEY, Amount DECIMAL(18,4))",
           "INSERT INTO Item VALUES (1, 1.2345)"});
  // The mapping asks for two changes at once: NOT NULL, and a type with fewer decimals than
  // DECIMAL(18,4). The first migration must not lose digits, so 1.2345 stays and the withheld
  // change is reported as a warning.
  Table<1>("Item", {Key(), Column<double>("Amount", {foRequired}, 10)});
  const TWarnings warnings;
  Migrator.MigrateSchema(Db, 1);
  EXPECT_EQ(Rows("SELECT Amount FROM Item"), "1.2345");
  EXPECT_EQ(warnings.Lines.size(), On(SQLite, MariaDB) ? 2U : 1U);
  if (On(SQLite, Firebird)) return;  // Neither can narrow a column.
  // With permission given, the column is narrowed and 1.2345 becomes 1.
  Migrator.MigrateSchema(Db, 2, {moAllowNarrowing});
  EXPECT_EQ(Rows("SELECT Amount FROM Item"), "1");
  EXPECT_THAT(Differences(), IsEmpty());
}

TEST_P(Migration, ClassesThatShareATableKeepEachOthersColumns) {
  Table<1>("Person", {Key(), Column<int>("Age")}, {{"Age", "ix_age"}});
  // The name differs from the first only in case and must be taken for the same table. Three
  // statements suffice: one table with the columns of both classes, and two indexes.
  Table<2>("person", {Key(), Column<int>("Pay")}, {{"Pay", "ix_pay"}});
  EXPECT_EQ(Migrator.MigrateSchema(Db, 1).StatementsExecuted, 3U);
  Execute({"INSERT INTO Person VALUES (1, 2, 3)"});
  // Dropping is allowed here, so if each class were compared with the table alone, the other's
  // column would look like a leftover and be removed.
  EXPECT_EQ(Migrator.MigrateSchema(Db, 2, {moAllowDropColumn}).DiffsFound, 0U);
  EXPECT_EQ(Rows("SELECT Age, Pay FROM Person"), "2|3");
}

TEST_P(Migration, TheScriptGivesTheSameCatalogAndPlanningChangesNothing) {
  MapShop(*this);
  const TOPMigrationResult plan = Migrator.MigrateSchema(Db, 4, {moDryRun});
  const std::vector<std::string> script =
      Migrator.GenerateMigrationSQL(Db, 4, {}, {gsoIncludeVersionTracking});
  EXPECT_EQ(script.size(), plan.Statements.size() + 2);
  // Neither the dry run nor the script may touch the database, not even to create the table that
  // tracks versions. The script has two statements more than the plan because it includes that
  // tracking.
  EXPECT_EQ(TableNames(), "");

  const TDatabase other(GetParam());
  // The script runs through the engine's own client, so it must stand as plain text, while the
  // first database gets its statements from the migrator. Equal catalogs show that both ways lead
  // to the same schema.
  other.Server.RunClient(Join(script, ";\n") + ";");
  EXPECT_EQ(Migrator.MigrateSchema(Db, 4).Statements, plan.Statements);
  EXPECT_EQ(other.Catalog(), Catalog());
  // These are the four mapped tables; the version table is left out of the catalog.
  EXPECT_EQ(Catalog().Tables.size(), 4U);
  EXPECT_EQ(TOPMigrationTracker(other.Db, "", Dialect()).GetCurrentVersion(), 4);
}

TEST_P(Migration, AHostileTableNameIsOnlyAName) {
  // The name holds a quote, a backslash, a comment mark, a parameter and a format specifier, each
  // of which could derail a query that doesn't quote it properly.
  const std::string name = R"(a\' OR 1=1 -- :x %s)";
  // If the OR 1=1 took effect, the column of this second table would show up among those of the
  // first. LONGTEXT reports a maximum length of 4294967295, more than a signed 32-bit integer
  // holds.
  Execute({"CREATE TABLE other (unrelated INT)",
           Format("CREATE TABLE %s (own %s)", Builder()->GetDriver().QuoteIdentifier(name),
                  On(MariaDB) ? "LONGTEXT" : "INT")});
  const TOPSchemaInfo catalog = Catalog();
  EXPECT_THAT(catalog.Tables[catalog.FindTable(name).value()].Columns,
              ElementsAre(testing::Field(&TOPColumnInfo::Name, testing::StrCaseEq("own"))));
}

TEST_P(Migration, ALongDescriptionIsCutBetweenCharacters) {
  std::string description;
  // That makes 300 characters in 600 bytes. The first 255 characters are kept, which is 510 bytes;
  // a cut after 255 bytes would split a character.
  for (int i = 0; i < 300; ++i) description += "é";
  Tracker().EnsureMigrationTable();
  // A version table without entries counts as version 0.
  EXPECT_EQ(Tracker().GetCurrentVersion(), 0);
  Tracker().RecordMigration(1, description);
  EXPECT_EQ(Tracker().GetMigrationHistory().at(0).Description, description.substr(0, 2 * 255));
}

TEST(PostgresMigration, GuardedCreationCanBeRepeatedAndAWiderKeyWidensItsSequence) {
  const TDatabase database(Postgres);
  TMapping shop;
  MapShop(shop);
  for (int run = 0; run < 2; ++run) shop.Migrator.CreateSchema(database.Db, {coIfNotExists});

  (*shop.Registry.FindPersister<TEntity<2>>()->FieldMap())[0].SetTypeInfo(&TypeOf<int64_t>());
  // One statement widens the column and the other its sequence. Without the second, the sequence
  // would still end at 2147483647 and setval would refuse 5000000000.
  EXPECT_EQ(shop.Migrator.MigrateSchema(database.Db, 2).StatementsExecuted, 2U);
  database.Execute({"SELECT setval('customer_id_seq', 5000000000)"});
  EXPECT_EQ(database.Rows("INSERT INTO Customer DEFAULT VALUES RETURNING Id"), "5000000001");
}

TEST(StepChains, MustLeadStraightToTheTarget) {
  using TSteps = std::vector<std::pair<int, int>>;
  // The target is 5. In the first case the steps are sorted, both steps from 1 to 2 run, then the
  // one from 2 to 4, and the one from 5 to 6 is left out as it lies beyond the target: 3 steps.
  const std::pair<TSteps, const char*> cases[] = {
      {{{2, 4}, {1, 2}, {1, 2}, {5, 6}}, "3 steps"},
      {{{0, 1}}, "1 steps"},
      {{{1, 2}, {1, 3}}, "both to 2 and to 3"},
      {{{1, 1}}, "not lead forwards"},
      {{{1, 6}}, "passes the"},
      {{{3, 4}}, "starts at 3"},
  };
  // Dry runs change nothing, so all cases can share one database.
  const TDatabase database(SQLite);
  for (const auto& [steps, expected] : cases) {
    TMapping mapping;
    for (const auto& [from, to] : steps)
      mapping.Migrator.RegisterMigration(from, to, [](TDbConnection&, int) {});
    std::string outcome;
    // Registration stays outside this block, so the expected messages must come from planning the
    // migration.
    try {
      outcome = Format("%d steps", mapping.Migrator.MigrateSchema(database.Db, 5, {moDryRun}).Steps.size());
    } catch (const ELedra& error) {
      outcome = error.Message();
    }
    EXPECT_THAT(outcome, HasSubstr(expected));
  }
}

// utf8mb4_general_ci would take every emoji for every other.
TEST(MySQLSchema, TablesGetACollationThatTellsAllCharactersApart) {
  // The number alone doesn't decide: 10.11 and 11.4 are higher than 8.0, but MariaDB lacks the
  // 0900 collations, and so does MySQL 5.7.
  for (const auto& [version, collation] : {std::pair{"8.0.36", "utf8mb4_0900_ai_ci"},
                                           {"10.11.6-MariaDB-0+deb12u1", "utf8mb4_unicode_520_ci"},
                                           {"11.4.2-MariaDB", "utf8mb4_unicode_520_ci"},
                                           {"5.7.44-log", "utf8mb4_unicode_520_ci"}}) {
    TMapping mapping;
    MapShop(mapping);
    test::TScriptedConnection db("TMySQLConnection");
    db.Version = version;
    std::vector<std::string> tables;
    for (const std::string& statement : mapping.Migrator.GenerateMigrationSQL(db, 1)) {
      if (statement.starts_with("CREATE TABLE")) tables.push_back(statement);
    }
    EXPECT_EQ(tables.size(), 4u);  // With the junction table.
    EXPECT_THAT(tables,
                testing::Each(testing::EndsWith(Concat(") DEFAULT CHARSET=utf8mb4 COLLATE=", collation))));
  }
}

TEST(OracleCatalog, IsReadFromItsViews) {
  test::TScriptedConnection db;
  db.OnCall = [](const test::TScriptedConnection::TCall& call) {
    // The table name contains a quote, and the columns are returned only to a query that doubles
    // it. Without the escaping the table would come back with no columns.
    if (Contains(call.Sql, "FROM USER_TABLES")) call.Reply({"n"}, {"O'T"});
    if (Contains(call.Sql, "USER_TAB_COLUMNS WHERE TABLE_NAME='O''T'")) {
      // The trailing blank of the default "1 " must be trimmed, and the scale that is NULL is read
      // as 0.
      call.Reply({"n", "t", "y", "d", "l", "p", "s"}, {"A", "NUMBER", "Y", "1 ", "0", "38", nullptr});
    }
    // Two rows describe one index. Its columns must stay in the order B, A in which they arrive.
    if (Contains(call.Sql, "FROM USER_INDEXES"))
      call.Reply({"i", "u", "c"}, {"IX", "UNIQUE", "B", "IX", "UNIQUE", "A"});
  };
  const TOPTableInfo expected{"O'T", {{"A", "NUMBER", true, "1", 0, 38, 0}}, {}, {{"IX", {"B", "A"}, true}}};
  EXPECT_THAT(TSQLDriverOracle().IntrospectSchema(db).Tables, ElementsAre(expected));
  // The script replies only to queries on the Oracle views, and a catalog that can't be read has
  // to raise an error, not pass for an empty schema.
  EXPECT_THROW(TSQLDriverSQLServer().IntrospectSchema(db), ELedra);
}

}  // namespace
}  // namespace ledra::sqltest
