// The same behaviour on the four real engines, and the traps of each.

#include <gmock/gmock.h>

#include <cfloat>
#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kiv/db/query.h>
#include <kiv/test/databases.h>

namespace kiv {
namespace {

using test::RowsOf;
using test::TEngine;
using enum TEngine;

// The SQLSTATE of the server error that `action` raises.
std::string StateOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDbServerError& error) {
    // Each use of StateOf thus also checks that the error has a code and a message. Exceptions of
    // other types pass through to the test.
    EXPECT_NE(error.ErrorCode, 0);
    EXPECT_NE(error.Message(), "");
    return error.SQLState;
  }
  return "no error";
}

// A database with the table t (id, name).
class TFixture {
 public:
  explicit TFixture(TEngine engine) : Database(engine), FDb(Database.Connect()) {
    // The connection is not open yet; its first statement opens it.
    Db.ExecuteDirect("CREATE TABLE t (id INT NOT NULL PRIMARY KEY, name VARCHAR(20))");
  }

  void Insert(int id) { Db.ExecuteDirect(Format("INSERT INTO t (id) VALUES (%d)", id)); }
  // Reads through a connection of its own, and so sees only what has been committed.
  std::string Committed() const { return RowsOf(*Database.Connect(), "SELECT id FROM t ORDER BY id"); }

  // Declared before the connection, which is made from it, and therefore destroyed after it.
  test::TTestDatabase Database;

 private:
  std::unique_ptr<TDbConnection> FDb;

 public:
  // Has to follow FDb, which it dereferences when it is initialised.
  TDbConnection& Db = *FDb;
};

class Engine : public testing::TestWithParam<TEngine>, public TFixture {
 protected:
  Engine() : TFixture(GetParam()) {}

  // The texts are in the order of TEngine: SQLite, PostgreSQL, MariaDB, Firebird.
  static const char* ByEngine(const std::array<const char*, 4>& texts) { return texts[size_t(GetParam())]; }
};

INSTANTIATE_TEST_SUITE_P(All, Engine, testing::ValuesIn(test::AllEngines), testing::PrintToStringParamName());

// Set and Get are pointers to members of TDbValue. Row 0 holds NULL and the values follow from row
// 1, written by a single query object, so this also shows that one can run again with new values
// and that nothing is left over from the run before. The column n fixes the order in which they
// are read back.
template <auto Set, auto Get, class T>
void ExpectRoundTrip(TDbConnection& db, std::string_view type, std::initializer_list<T> values) {
  SCOPED_TRACE(type);
  db.ExecuteDirect(Format("CREATE TABLE v (n INT, x %s)", type));
  TDbQuery insert(db, "INSERT INTO v VALUES (:n, :x)");
  insert.ParamByName("n").SetAsInteger(0);
  // The parameter x has not been set and still has its initial NULL.
  insert.ExecSQL();
  for (int n = 0; const T& value : values) {
    insert.ParamByName("n").SetAsInteger(++n);
    (insert.ParamByName("x").*Set)(value);
    insert.ExecSQL();
  }
  TDbQuery select(db, "SELECT x FROM v ORDER BY n");
  select.Open();
  // Open stands on the first row already, so Next is called before each of the values.
  EXPECT_TRUE(select.Field(0).IsNull());
  for (const T& value : values) {
    select.Next();
    EXPECT_FALSE(select.Field(0).IsNull());
    EXPECT_EQ((select.Field(0).*Get)(), value);
  }
  // Lets the next call create v again with another type.
  db.ExecuteDirect("DROP TABLE v");
}

TEST_P(Engine, EveryKindOfValueRoundTrips) {
  using V = TDbValue;
  // DECIMAL(18,4) holds 14 digits before the point, but Firebird keeps all of an int64. SQLite keeps what a
  // double holds exactly, and refuses the rest; see below.
  constexpr std::array<int64_t, 4> mostByEngine = {5'000'000'000'000'001, 999'999'999'999'999'999,
                                                   999'999'999'999'999'999, INT64_MAX};
  // FromScaled counts ten-thousandths: 5'000'000'000'000'001 is 500000000000.0001.
  const TCurrency most = TCurrency::FromScaled(mostByEngine[size_t(GetParam())]);
  // INT64_MIN has no positive counterpart, so it cannot be had by negating the maximum.
  const TCurrency least = GetParam() == Firebird ? TCurrency::FromScaled(INT64_MIN) : -most;
  // Since 7 is odd, i * 7 runs through all 256 byte values, zero included, before it repeats. At
  // 16 MiB the value is also too large for a small fixed buffer.
  TBytes binary(16 << 20);
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7);
  // Over a mebibyte of text with a quote, a backslash, a line break and a character of four bytes,
  // which faulty escaping or a narrower character set would spoil.
  std::string memo;
  while (memo.size() < (1 << 20)) memo += "It's a \\ long 😀 line\n";

  for (const char* type : {"BOOLEAN", "SMALLINT"})
    ExpectRoundTrip<&V::SetAsBoolean, &V::AsBoolean>(Db, type, {true, false});
  ExpectRoundTrip<&V::SetAsInteger, &V::AsInteger>(Db, "INT", {INT32_MIN, INT32_MAX});
  ExpectRoundTrip<&V::SetAsLargeInt, &V::AsLargeInt>(Db, "BIGINT", {INT64_MIN, INT64_MAX});
  // 0.1 + 0.2 differs from 0.3 only in its 17th digit, so rounding on the way would show.
  ExpectRoundTrip<&V::SetAsFloat, &V::AsFloat>(Db, "DOUBLE PRECISION",
                                               {0.1 + 0.2, -DBL_MAX, DBL_MAX, DBL_MIN, -DBL_MIN});
  // Besides the extremes, this tries -0.0001, the smallest step, and a whole part of 14 digits,
  // the most that DECIMAL(18,4) has room for.
  ExpectRoundTrip<&V::SetAsCurrency, &V::AsCurrency>(
      Db, "DECIMAL(18,4)",
      {most, least, TCurrency::FromScaled(-1), TCurrency::FromInteger(7),
       TCurrency::FromInteger(-99'999'999'999'999)});
  ExpectRoundTrip<&V::SetAsDate, &V::AsDate>(Db, "DATE", {EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31)});
  // MariaDB keeps whole seconds unless a precision is given, hence the (3) for milliseconds here
  // and below.
  ExpectRoundTrip<&V::SetAsTime, &V::AsTime>(Db, ByEngine({"TIME", "TIME", "TIME(3)", "TIME"}),
                                             {EncodeTime(23, 59, 59, 999), EncodeTime(0, 0)});
  ExpectRoundTrip<&V::SetAsDateTime, &V::AsDateTime>(
      Db, ByEngine({"TIMESTAMP", "TIMESTAMP", "DATETIME(3)", "TIMESTAMP"}),
      {EncodeDateTime({2024, 2, 29, 13, 45, 7, 125}), EncodeDateTime({1, 1, 1, 6, 0, 0, 1}),
       EncodeDateTime({9999, 12, 31, 23, 59, 59, 999})});
  // The empty string must not come back as NULL, the trailing space has to survive, and the last
  // text would end the statement if it were pasted into the SQL.
  ExpectRoundTrip<&V::SetAsString, &V::AsString, std::string>(Db, "VARCHAR(20)",
                                                              {"", "é😀 ", "'; DROP TABLE t; \\"});
  // Both texts fill the two characters, so no padding is added. The first takes six bytes in
  // UTF-8, which shows that the length counts characters.
  ExpectRoundTrip<&V::SetAsString, &V::AsString, std::string>(Db, "CHAR(2)", {"é😀", "ab"});
  ExpectRoundTrip<&V::SetAsMemo, &V::AsString, std::string>(
      Db, ByEngine({"TEXT", "TEXT", "LONGTEXT", "BLOB SUB_TYPE 1"}), {memo, ""});
  // As with the memo, an empty value has to stay distinct from NULL.
  ExpectRoundTrip<&V::SetAsBlob, &V::AsBytes>(Db, ByEngine({"BLOB", "BYTEA", "LONGBLOB", "BLOB"}),
                                              {binary, TBytes()});
}

// A DECIMAL column of SQLite turns every number into a double, and text that is one too.
TEST(SQLiteEngine, AnAmountThatNoDoubleHoldsIsRefused) {
  TFixture fixture(SQLite);
  fixture.Db.ExecuteDirect("CREATE TABLE v (x DECIMAL(18,4))");
  TDbQuery insert(fixture.Db, "INSERT INTO v VALUES (:x)");
  // The first has 17 significant digits, where a double is sure to keep only 15. The others are
  // the largest and the smallest amounts of a 64-bit integer that counts ten-thousandths.
  for (const char* amount : {"1234567890123.4567", "922337203685477.5807", "-922337203685477.5808"}) {
    insert.ParamByName("x").SetAsCurrency(TCurrency::Parse(amount));
    try {
      insert.ExecSQL();
      ADD_FAILURE() << amount << " was stored";
    } catch (const EDatabaseError& error) {
      EXPECT_THAT(error.Message(), testing::HasSubstr(Concat("the amount ", amount, " exactly")));
    }
  }
  // The error has to come instead of the row, not after it.
  EXPECT_EQ(RowsOf(fixture.Db, "SELECT COUNT(*) FROM v"), "0");
}

// SQLite stores NULL for it, which reads as 0.
TEST(SQLiteEngine, ANaNIsRefused) {
  TFixture fixture(SQLite);
  fixture.Db.ExecuteDirect("CREATE TABLE v (x DOUBLE PRECISION)");
  TDbQuery insert(fixture.Db, "INSERT INTO v VALUES (:x)");
  insert.ParamByName("x").SetAsFloat(std::numeric_limits<double>::quiet_NaN());
  EXPECT_THROW(insert.ExecSQL(), EDatabaseError);
  // Infinity is a value that SQLite can store, so only NaN is refused. The same query also has to
  // work again after its failure.
  insert.ParamByName("x").SetAsFloat(-std::numeric_limits<double>::infinity());
  insert.ExecSQL();
  EXPECT_EQ(RowsOf(fixture.Db, "SELECT COUNT(*) FROM v WHERE x < -1e308"), "1");
}

TEST_P(Engine, AQueryStartsTheTransactionAndOnlyCommitKeepsItsWork) {
  TDbTransaction transaction(Db);
  // This query is the first use of the connection since the transaction object was made, and it
  // begins the transaction. Firebird folds unquoted names to upper case, so the comparison ignores
  // case.
  EXPECT_THAT(Db.GetTableNames(), testing::ElementsAre(testing::StrCaseEq("t")));
  EXPECT_TRUE(transaction.Active());
  Insert(1);
  transaction.Rollback();
  Insert(2);
  // Row 1 has been rolled back and row 2 is still pending, so another connection sees neither.
  EXPECT_EQ(Committed(), "");
  transaction.Commit();
  Insert(3);
  Db.Close();
  EXPECT_FALSE(transaction.Active());
  // Row 2 was committed, while row 3 was lost when the connection closed.
  EXPECT_EQ(Committed(), "2");
  EXPECT_THAT(Db.ServerVersion(), testing::ContainsRegex("[0-9]\\.[0-9]"));
}

TEST_P(Engine, RowsStayReadableWhileOtherStatementsRun) {
  for (const int id : {1, 2, 3}) Insert(id);
  TDbTransaction transaction(Db);
  TDbQuery outer(Db, "SELECT id FROM t ORDER BY id");
  TDbQuery inner(Db, outer.SQL());
  // :Least and :LEAST are one parameter. The update leaves the ids as they are, so RowsAffected
  // has to count the rows matched, not those changed: the range from 1 matches three rows, from 2
  // two, and from 3 one.
  TDbQuery update(Db, "UPDATE t SET id = id WHERE id >= :Least AND id < :LEAST + 10");
  std::vector<int64_t> matched;
  for (outer.Open(); !outer.Eof(); outer.Next()) {
    // A second cursor and an update run on the same connection between two steps of the outer
    // query, which must not lose its place or its rows.
    inner.Open();
    update.ParamByName("least").SetValue(outer.FieldByName("ID"));
    update.ExecSQL();
    matched.push_back(update.RowsAffected());
  }
  EXPECT_THAT(matched, testing::ElementsAre(3, 2, 1));
  // The column exists in the table, but this query did not select it.
  EXPECT_THROW(inner.FieldByName("name"), EDatabaseError);
}

TEST_P(Engine, InsertReturningGivesOneRow) {
  // The insert is opened like a query. No transaction object is in use, so the row is committed at
  // once, as the second connection confirms.
  EXPECT_EQ(RowsOf(Db, "INSERT INTO t VALUES (5, 'five') RETURNING id, name"), "5|five");
  EXPECT_EQ(Committed(), "5");
}

TEST(SQLiteEngine, AStatementTellsTheRowIdThatLastInsertRowIdWouldGive) {
  TFixture fixture(SQLite);
  fixture.Db.ExecuteDirect("CREATE TABLE k (id INTEGER PRIMARY KEY, name TEXT)");
  TDbTransaction transaction(fixture.Db);
  TDbQuery insert(fixture.Db, "INSERT INTO k (name) VALUES (:name)");
  TDbQuery update(fixture.Db, "UPDATE k SET name = name");
  TDbQuery read(fixture.Db, "SELECT last_insert_rowid()");
  for (const char* name : {"a", "b"}) {
    insert.ParamByName("name").SetAsString(name);
    insert.ExecSQL();
    update.ExecSQL();
    read.Open();
    EXPECT_EQ(insert.LastInsertRowId(), read.Field(0).AsLargeInt());
    // The update inserts nothing, yet reports the same id, because SQLite remembers the last one
    // for the whole connection.
    EXPECT_EQ(update.LastInsertRowId(), read.Field(0).AsLargeInt());
  }
  EXPECT_EQ(read.Field(0).AsLargeInt(), 2);
}

TEST_P(Engine, PreparedStatementsFollowTheSchema) {
  Insert(1);
  TDbQuery all(Db, "SELECT * FROM t");
  // Running it several times gives a cached statement or plan the chance to settle on two columns
  // before a third is added.
  for (int run = 0; run < 3; ++run) all.Open();
  Db.ExecuteDirect("ALTER TABLE t ADD extra INT");
  all.Open();
  EXPECT_EQ(all.Fields().size(), 3U);
  // Dropped through another connection, so this one learns of it only when it runs the statement.
  Database.Connect()->ExecuteDirect("DROP TABLE t");
  EXPECT_THROW(all.Open(), EDbServerError);
}

TEST_P(Engine, ErrorsCarryCodeAndState) {
  Insert(1);
  // A repeated key. Class 23 of SQLSTATE is a violated constraint; 23505 names the unique one, and
  // 23000 is the general code.
  EXPECT_EQ(StateOf([&] { Insert(1); }), ByEngine({"23505", "23505", "23000", "23000"}));
  EXPECT_EQ(StateOf([&] { RowsOf(Db, "SELECT * FROM absent"); }),
            ByEngine({"42000", "42P01", "42S02", "42S02"}));
  // A bare question mark is not a parameter here, so no value would be bound to it. Nor may a
  // second statement be run or silently dropped. Row 1 is still there afterwards, so neither text
  // deleted anything.
  EXPECT_THROW(Db.ExecuteDirect("DELETE FROM t WHERE id = ?"), EDatabaseError);
  EXPECT_THROW(Db.ExecuteDirect("DELETE FROM t; DELETE FROM t"), EDatabaseError);
  EXPECT_EQ(Committed(), "1");

  const auto nowhere = Database.Connect();
  nowhere->DatabaseName = "/no/such/database";
  EXPECT_THROW(nowhere->Open(), EDbServerError);
  // A failed Open leaves the connection closed, not half open.
  EXPECT_FALSE(nowhere->Connected());
}

TEST_P(Engine, ASecondTransactionRunsBesideTheFirstOrIsRefused) {
  Db.Params.SetValue("LockTimeout", "1");
  // Closing makes the next statement connect anew, now with the LockTimeout.
  Db.Close();
  TDbTransaction first(Db);
  TDbTransaction second(Db);
  Insert(1);
  // Both transactions belong to one connection, and the last argument puts this query in the
  // second. Two of the engines refuse that with an error.
  TDbQuery beside(Db, "INSERT INTO t (id) VALUES (2)", &second);
  if (GetParam() == SQLite || GetParam() == MariaDB) {
    EXPECT_THROW(beside.ExecSQL(), EDatabaseError);
    return;
  }
  beside.ExecSQL();
  second.Commit();
  beside.SetSQL("INSERT INTO t (id) VALUES (1)");
  // Row 1 is pending in the first transaction, so the server waits to learn whether the key is
  // taken. This thread would have to end that transaction, and only the timeout can break the
  // wait.
  EXPECT_THROW(beside.ExecSQL(), EDbServerError) << "It must not wait for ever for its own thread";
  first.Rollback();
  // The first transaction took its row 1 back, and the second had committed row 2 before its
  // failed insert.
  EXPECT_EQ(Committed(), "2");
}

TEST_P(Engine, AWriteWaitsForALockNoLongerThanLockTimeout) {
  Insert(1);
  TDbTransaction holder(Db);
  // Keeps the row locked until holder is rolled back.
  Db.ExecuteDirect("UPDATE t SET name = 'a' WHERE id = 1");
  const auto other = Database.Connect();
  other->Params.SetValue("LockTimeout", "1000");
  // At 20 seconds this lies well beyond the five allowed below, so a LockTimeout without effect
  // still fails the time check.
  if (GetParam() == Postgres) other->ExecuteDirect("SET statement_timeout = 20000");  // Rather than hang.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(other->ExecuteDirect("UPDATE t SET name = 'b' WHERE id = 1"), EDbServerError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  holder.Rollback();
}

TEST_P(Engine, LosingTheServerIsAnErrorAndNeverASuccess) {
  TDbTransaction transaction(Db);
  Insert(1);
  const auto other = Database.Connect();
  if (GetParam() == SQLite) {  // It has no server to lose, but can lose the transaction.
    // The repeated key makes SQLite roll back the whole transaction by itself, behind the back of
    // the transaction object.
    EXPECT_THROW(Db.ExecuteDirect("INSERT OR ROLLBACK INTO t (id) VALUES (1)"), EDbServerError);
  } else {
    // Asks the server for its own number for this session, so that the other connection can end
    // exactly that one.
    const std::string id = RowsOf(Db, ByEngine({"", "SELECT pg_backend_pid()", "SELECT CONNECTION_ID()",
                                                "SELECT CURRENT_CONNECTION FROM RDB$DATABASE"}));
    // PostgreSQL waits up to 60000 milliseconds for the process to be gone, so the next statement
    // does not race with its end.
    other->ExecuteDirect(Format(ByEngine({"", "SELECT pg_terminate_backend(%s, 60000)", "KILL %s",
                                          "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %s"}),
                                id));
  }
  // A silent reconnection would let row 2 be committed without row 1, so the loss has to surface
  // here and again at the commit.
  EXPECT_THROW(Insert(2), EDbServerError);
  EXPECT_THROW(transaction.Commit(), EDbServerError);
  EXPECT_TRUE(transaction.Active());
  // A failed commit leaves the transaction active. MarkClosed acknowledges the loss, and the next
  // insert begins a new one.
  transaction.MarkClosed();
  Insert(3);
  transaction.Commit();
  EXPECT_EQ(Committed(), "3");
}

TEST(PostgresEngine, AnAbortedTransactionNeverCommits) {
  TFixture f(Postgres);
  // A deferred constraint is checked at the commit, which gives the second half of the test a
  // commit that fails.
  f.Db.ExecuteDirect("ALTER TABLE t ADD UNIQUE (name) DEFERRABLE INITIALLY DEFERRED");
  TDbTransaction transaction(f.Db);
  f.Insert(1);
  EXPECT_THROW(f.Insert(1), EPostgresError);
  // PostgreSQL answers the COMMIT of an aborted transaction with a rollback and no error, so
  // without a check of that answer the caller would believe the work was kept.
  EXPECT_EQ(StateOf([&] { transaction.Commit(); }), "40000");
  transaction.Rollback();

  f.Db.ExecuteDirect("INSERT INTO t VALUES (1, 'a'), (2, 'a')");
  EXPECT_EQ(StateOf([&] { transaction.Commit(); }), "23505");
  // The failed commit has ended the transaction on the server. Until Rollback acknowledges this,
  // an insert must not run on its own and be kept.
  EXPECT_EQ(StateOf([&] { f.Insert(3); }), "40000");
  transaction.Rollback();
  EXPECT_EQ(f.Committed(), "");
}

TEST(PostgresEngine, TextIsNotCutAtANul) {
  TFixture f(Postgres);
  TDbQuery query(f.Db, "SELECT * FROM t WHERE name = :name");
  // The length of 7 takes in the NUL and the x; a plain literal would end after "admin".
  query.ParamByName("name").SetAsString(std::string_view("admin\0x", 7));
  EXPECT_THROW(query.Open(), EDatabaseError);
}

TEST(MariaDBEngine, TheVictimOfADeadlockNeverCommits) {
  TFixture f(MariaDB);
  for (const int id : {1, 2}) f.Insert(id);
  const auto other = f.Database.Connect();
  TDbTransaction mine(f.Db);
  TDbTransaction theirs(*other);
  const auto touch = [](TDbConnection& db, int id) {
    db.ExecuteDirect(Format("UPDATE t SET name = 'x' WHERE id = %d", id));
  };
  touch(f.Db, 1);
  touch(*other, 2);
  // With row 2 and these three, theirs has changed four rows and mine only one, so the server
  // chooses mine as the victim.
  other->ExecuteDirect(
      "INSERT INTO t (id) VALUES (3), (4), (5)");  // The server spares the larger transaction.
  // Runs in a thread because it blocks on row 1, held by mine, while the next line asks for row 2,
  // held by theirs. As the last local it is destroyed first, and so joined before the transactions
  // and the connection it uses are gone.
  std::jthread rival([&] { touch(*other, 1); });
  EXPECT_EQ(StateOf([&] { touch(f.Db, 2); }), "40001");
  // The server has already rolled back the victim. Without this error the insert would run outside
  // the transaction and be kept.
  EXPECT_EQ(StateOf([&] { f.Insert(9); }), "40000");
  EXPECT_EQ(StateOf([&] { mine.Commit(); }), "40000");
}

TEST(MariaDBEngine, AnOrdinaryErrorLeavesTheTransactionUsable) {
  TFixture f(MariaDB);
  TDbTransaction transaction(f.Db);
  f.Insert(1);
  // Here MariaDB undoes only the failed statement, so the earlier insert can still be committed.
  EXPECT_THROW(f.Insert(1), EDbServerError);
  transaction.Commit();
  EXPECT_EQ(f.Committed(), "1");
  // The first number is 2^64 - 1, too large for a signed 64-bit integer, and the second has more
  // than four places; both have to arrive with their digits intact.
  EXPECT_EQ(RowsOf(f.Db, "SELECT 18446744073709551615, 0.123456, b'101' + 0, NULL"),
            "18446744073709551615|0.123456|5|NULL");
}

// A server whose own mode is not strict would cut text and numbers, and store NaN as 0.
TEST(MariaDBEngine, ASessionIsStrictOnAServerThatIsNot) {
  TFixture f(MariaDB);
  f.Db.ExecuteDirect("SET GLOBAL sql_mode = ''");
  const auto lenient = f.Database.Connect();
  // A session takes over the global mode when it connects, so it has to open between the two
  // changes. The default is restored at once, as the server is shared.
  lenient->Open();
  f.Db.ExecuteDirect("SET GLOBAL sql_mode = DEFAULT");
  lenient->ExecuteDirect("CREATE TABLE n (x DECIMAL(10,2), d DOUBLE)");
  // One character more than the VARCHAR(20) holds.
  EXPECT_THROW(lenient->ExecuteDirect(Format("INSERT INTO t VALUES (1, '%s')", std::string(21, 'x'))),
               EDbServerError);
  // DECIMAL(10,2) leaves eight digits before the point, and this number has nine.
  EXPECT_THROW(lenient->ExecuteDirect("INSERT INTO n (x) VALUES (123456789.5)"), EDbServerError);
  TDbQuery insert(*lenient, "INSERT INTO n (d) VALUES (:d)");
  insert.ParamByName("d").SetAsFloat(std::numeric_limits<double>::quiet_NaN());
  EXPECT_THROW(insert.ExecSQL(), EDatabaseError);
  EXPECT_EQ(RowsOf(*lenient, "SELECT COUNT(*) FROM t UNION ALL SELECT COUNT(*) FROM n"), "0\n0");
}

TEST(SQLiteEngine, ForeignKeysAreOnExceptWhileTablesAreDropped) {
  TFixture f(SQLite);
  f.Db.ExecuteDirect("CREATE TABLE child (parent INT REFERENCES t(id) ON DELETE CASCADE)");
  // There is no row 1 in t for the child to refer to; 23503 is the state for a violated foreign
  // key.
  EXPECT_EQ(StateOf([&] { f.Db.ExecuteDirect("INSERT INTO child VALUES (1)"); }), "23503");
  const auto lax = f.Database.Connect();
  lax->Params.Add("ForeignKeys=0");
  // With the keys off the orphan is accepted, and the insert of row 1 below then gives it a
  // parent.
  lax->ExecuteDirect("INSERT INTO child VALUES (1)");
  f.Insert(1);

  TDbTransaction transaction(f.Db);
  // Dropping a table with foreign keys on makes SQLite delete its rows first, and the cascade
  // would empty child. The flag is set before the first statement because SQLite ignores a change
  // of that setting within a transaction.
  transaction.DropsTables = true;
  f.Db.ExecuteDirect("DROP TABLE t");
  transaction.Commit();
  EXPECT_EQ(RowsOf(*lax, "SELECT * FROM child"), "1");
  transaction.DropsTables = false;
  // With the flag cleared, the same connection enforces foreign keys again.
  EXPECT_EQ(RowsOf(f.Db, "PRAGMA foreign_keys"), "1");
}

TEST(SQLiteEngine, AMissingQuotedColumnIsNoString) {
  TFixture f(SQLite);
  // By default SQLite can read an unknown name in double quotes as a string. As t is empty, the
  // misspelt column would then give no rows and no error.
  EXPECT_THROW(RowsOf(f.Db, "SELECT \"absent\" FROM t"), EDbServerError);
}

}  // namespace
}  // namespace kiv
