// What is the same for every engine.

#include <gmock/gmock.h>

#include <algorithm>

#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>
#include <kiv/db/connector.h>
#include <kiv/db/log.h>
#include <kiv/db/query.h>
#include <kiv/db/sqlite.h>
#include <kiv/test/scripted.h>

#include "scanner.h"

namespace kiv {
namespace {

using test::TScriptedConnection;
using testing::ElementsAre;

// Each case gives a dialect, the SQL as written and the text the engine is to receive. What hides
// a colon depends on the dialect: MySQL's "1--:a" still holds a parameter, as "--" needs a blank
// after it there.
TEST(Scanner, FindsParametersOnlyOutsideLiteralsNamesAndComments) {
  const TSqlSyntax postgres{.Placeholders = psDollarNumber, .DollarQuotes = true, .NestedComments = true};
  const TSqlSyntax mysql{.BacktickNames = true, .BackslashEscapes = true, .HashComments = true};
  const TSqlSyntax sqlite{.BacktickNames = true, .BracketNames = true};
  const TSqlSyntax firebird{.VariablesInDDL = true};
  const std::tuple<TSqlSyntax, const char*, const char*> cases[] = {
      {sqlite, "':a'':b' \":c\" [:d] `:e` /* :f */ :g -- :h\n:i",
       "':a'':b' \":c\" [:d] `:e` /* :f */ ? -- :h\n?"},
      {sqlite, R"(LIKE :a ESCAPE '\' AND :b)", R"(LIKE ? ESCAPE '\' AND ?)"},
      {mysql, R"('\':a' :b # :c)", R"('\':a' ? # :c)"},
      {mysql, "1--:a -- :b", "1--? -- :b"},
      {postgres, ":a::text, k[:b], :A", "$1::text, k[$2], $3"},
      {postgres, "$$:a$$ $x$ $$ :b $x$ a$b$ :c", "$$:a$$ $x$ $$ :b $x$ a$b$ $1"},
      {postgres, R"(E'\':a' /* /* */ :b */ type'\' :c)", R"(E'\':a' /* /* */ :b */ type'\' $1)"},
      {firebird, "/* x */ create trigger :a", "/* x */ create trigger :a"},
      {sqlite, ":a ':b", "? ':b"},
  };
  for (const auto& [syntax, sql, expected] : cases) EXPECT_EQ(ParseSql(sql, syntax).NativeText, expected);
  // Each occurrence gets its own marker, and Placeholders maps it to a parameter. Names ignore
  // case, so the third marker, :A, leads back to parameter 0.
  EXPECT_THAT(ParseSql(":a :b :A", sqlite).Placeholders, ElementsAre(0, 1, 0));
  // The explicit length of 22 keeps the NUL and the text behind it in the view, which would
  // otherwise end after "t".
  EXPECT_THROW(ParseSql(std::string_view("DELETE FROM t\0 WHERE a", 22), sqlite), EDatabaseError);
}

TEST(Value, ConvertsOrRaisesButNeverWraps) {
  TField field;
  EXPECT_EQ(field.AsString(), "");
  field.SetAsString(" 2.5 ");
  EXPECT_EQ(field.AsInteger(), 2);
  // A currency counts ten-thousandths, so 2.5 is 25,000.
  EXPECT_EQ(field.AsCurrency().Scaled(), 25'000);
  EXPECT_TRUE(field.AsBoolean());
  EXPECT_THROW(field.AsDateTime(), EConvertError);
  field.SetAsString("9223372036854775808");
  EXPECT_THROW(field.AsLargeInt(), EConvertError);
  field.SetAsLargeInt(INT64_MAX);
  EXPECT_THROW(field.AsInteger(), EConvertError);
  // INT64_MAX fits 64 bits as it stands, but not once it is multiplied by 10,000.
  EXPECT_THROW(field.AsCurrency(), EConvertError);
  field.SetAsFloat(1e19);
  EXPECT_THROW(field.AsLargeInt(), EConvertError);
}

TEST(Params, AreAssignedByNameInAnyOrder) {
  TScriptedConnection db;
  TDbQuery query(db, ":a :b :c");
  TParams values;
  // Order and case differ from the query's. No value is given for b, which must stay null, and
  // "spare" must not become a parameter.
  for (const char* name : {"C", "spare", "A"}) values.Add(name).SetAsString(name);
  query.Params().AssignValues(values);
  EXPECT_EQ(query.ParamByName("a").AsString(), "A");
  EXPECT_TRUE(query.ParamByName("b").IsNull());
  EXPECT_EQ(query.ParamByName("c").AsString(), "C");
  EXPECT_THROW(query.ParamByName("spare"), EDatabaseError);
}

TEST(Params, AreFoundByNameWhereverTheHintPoints) {
  TScriptedConnection db;
  TDbQuery query(db, ":a :b :c");
  TParams& params = query.Params();
  EXPECT_EQ(params.FindParam("B", 1), &params[1]);
  // The index is only a hint: a wrong one, or 7 where there are three parameters, must not change
  // the result.
  EXPECT_EQ(params.FindParam("c", 0), &params[2]);
  EXPECT_EQ(params.FindParam("a", 7), &params[0]);
  EXPECT_EQ(params.FindParam("d", 1), nullptr);
  EXPECT_FALSE(query.LastInsertRowId().has_value());
}

TEST(Lifetime, ObjectsMayBeDestroyedInAnyOrder) {
  // Must start sorted: next_permutation returns false after the last order, so that all six are
  // run.
  std::array order = {0, 1, 2};
  do {
    auto db = std::make_unique<TDbSQLiteConnection>();
    auto transaction = std::make_unique<TDbTransaction>(*db);
    auto query = std::make_unique<TDbQuery>(*db, "SELECT 1 UNION SELECT 2", transaction.get());
    query->Open();
    for (const int victim : order) {
      victim == 0 ? db.reset() : victim == 1 ? transaction.reset() : query.reset();
      // At least one of the three is gone by now, so a query that is left lacks its connection or
      // its transaction and must raise.
      if (query) {
        EXPECT_THROW(query->ExecSQL(), EDatabaseError);
      }
      if (transaction) {
        EXPECT_EQ(transaction->Active(), db != nullptr);
      }
      if (db) {
        EXPECT_EQ(db->Transaction(), transaction.get());
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Transaction, WorkThatWasMarkedClosedIsRolledBackBeforeTheNext) {
  TScriptedConnection db;
  TDbTransaction transaction(db);
  db.ExecuteDirect("lost");
  // Sends nothing by itself. The rollback goes out ahead of the next BEGIN, so that "lost" is not
  // committed along with "kept".
  transaction.MarkClosed();
  EXPECT_THAT(db.Calls, ElementsAre("CONNECT", "BEGIN", "lost"));
  db.Calls.clear();
  db.ExecuteDirect("kept");
  transaction.Commit();
  EXPECT_THAT(db.Calls, ElementsAre("ROLLBACK", "BEGIN", "kept", "COMMIT"));
}

TEST(Connector, FindsTheEngineByNameAndVersion) {
  TDbConnector db;
  db.SetConnectorType("mysql 8.0");
  // Setting the type does not create the proxy. It exists once ServerType has been asked, so the
  // order of these checks matters.
  EXPECT_EQ(db.Proxy(), nullptr);
  EXPECT_EQ(db.ServerType(), "MySQL");
  EXPECT_EQ(db.Proxy()->ClassName(), "TDbMySQLConnection");
  db.SetConnectorType("Unheard");
  EXPECT_THROW(db.Open(), EDatabaseError);

  db.SetConnectorType("SQLite3");
  for (const char* name :
       {"", " :MEMORY: ", "file::memory:?cache=shared", "file:a?mode=memory", "file:a", "a"}) {
    db.DatabaseName = name;
    // Of these names, just the two that stand for files end in "a", so the ending gives the
    // expected answer. An empty name counts as in memory.
    EXPECT_EQ(db.IsInMemory(), !db.DatabaseName.ends_with("a")) << name;
  }
}

TEST(Log, SeesStatementsButNoSecrets) {
  static std::vector<std::string> lines;
  SetGlobalDbLogHook([](const TDbConnection*, TDbEventType event, std::string_view message) {
    lines.push_back(Concat(DbEventName(event), " ", message));
  });
  // The hook is global and would outlast the test. Declared before the connection, this runs after
  // the connection's destructor.
  const TScopeExit unhook([] { SetGlobalDbLogHook(nullptr); });
  TDbSQLiteConnection db;
  db.Password = "secret";
  TDbQuery query(db, "SELECT :a");
  query.ParamByName("a").SetAsString("secret");
  query.Open();
  db.Close();
  // The password and the parameter's value must not appear: the statement is logged with :a still
  // in it.
  EXPECT_THAT(lines, ElementsAre("detConnect SQLite3", "detStart BEGIN", "detExecute SELECT :a",
                                 "detCommit COMMIT", "detDisconnect SQLite3"));
}

}  // namespace
}  // namespace kiv
