/*
 * Maps small classes to tables and sends their objects through the executor, which fills statement
 * parameters from the fields and writes keys and columns back. A store template registers a class,
 * builds the SQL for it and picks the insert call that suits its key. The first tests run on each
 * real engine and the checks after them on SQLite alone. The key retrieval tests use a scripted
 * connection, whose callback plays the server and whose call log shows what was sent.
 */
#include <kiv/core/text.h>
#include <kiv/test/scripted.h>
#include <ledra/executor.h>
#include <ledra/persister/extrtti.h>
#include <ledra/pqerrors.h>

#include "sql/fixtures.h"

namespace ledra::sqltest {
namespace {

using enum TEngine;
using test::TScriptedConnection;

class TSample : public TReflect<TSample> {
 public:
  // The column names are awkward on purpose: Order is an SQL keyword, "Unit Price" holds a space,
  // and Text is stored under a name unlike its own.
  static void Describe(TType<TSample>& t) {
    t.Property("Id", &TSample::Id, OPFieldOptions{foInKey, foAutoInc});
    t.Property("Order", &TSample::Order);
    t.Property("Price", &TSample::Price, OPFieldName("Unit Price"));
    t.Property("Text", &TSample::Text, OPFieldName("ledra_x"), OPSize(40));
    t.Property("Due", &TSample::Due);
    t.Property("Born", &TSample::Born);
    t.Property("Ratio", &TSample::Ratio);
    t.Property("Paid", &TSample::Paid);
    t.Field("Age", &TSample::Age);
  }

  // Age takes part only as present or absent, so its value has to be checked separately, as the
  // query for the raw rows does.
  auto Values() const { return std::tuple(Id, Order, Price, Text, Due, Born, Ratio, Paid, Age.HasValue()); }

  int32_t Id = 0;
  int64_t Order = 0;
  TCurrency Price;
  std::string Text;
  TDateTime Due;
  TDate Born;
  double Ratio = 0;
  bool Paid = false;
  TNullable<int32_t> Age;
};

class TTicket : public TReflect<TTicket> {
 public:
  static void Describe(TType<TTicket>& t) {
    t.Property("Id", &TTicket::Id, OPFieldOptions{foInKey, foUUID}, OPSize(36));
    t.Property("Serial", &TTicket::Serial, OPSequence("serials"));
  }

  std::string Id;
  // Eight bits make the range check easy to reach: 255 still fits and 256 does not.
  uint8_t Serial = 0;
};

// A generated key has the column of its kind, whatever its size says.
class TCounter : public TReflect<TCounter> {
 public:
  static void Describe(TType<TCounter>& t) {
    t.Property("Id", &TCounter::Id, OPFieldOptions{foInKey, foAutoInc}, OPSize(100));
    t.Property("Note", &TCounter::Note, OPSize(10));
  }

  int32_t Id = 0;
  std::string Note;
};

// A registered class, and the executor's calls for it.
template <class T>
struct TStore : TMapping {
  TStore(TDbConnection& connection, TSQLDialect dialect) : Db(&connection) {
    Builder.SetSQLDialect(dialect);
    // The migrator names the columns when it creates the table and the builder names them in each
    // statement, so both need the same strategy or a reserved name such as Order could differ
    // between them.
    Builder.GetDriver().ReservedWordStrategy = Migrator.ReservedWordStrategy = rwsQuoteOnDemand;
  }

  // A class with a foAutoInc field has its key made by the database and read back after the
  // insert; for other classes the executor fills in generated values before it.
  void Insert(T& object) {
    const std::string sql = Builder.GetInsertSQL(Table, Fields.AsArray());
    Fields.FindByOption(foAutoInc) != nullptr
        ? OPExecutor().ExecuteSQLAutoInc(object, Persister, Fields, sql, Db, &Builder)
        : OPExecutor().ExecuteSQLWithGeneration(object, Persister, Fields, sql, Db, &Builder);
  }

  bool Load(T& object, std::string_view sql) {
    return OPExecutor().QuerySQL(object, Persister, Fields, sql, Db, &Builder);
  }
  // The key values come from the object itself, so the caller must set them before loading.
  bool Load(T& object) {
    return Load(object, Concat(Select(), " WHERE ", Builder.GetWhereKey(Table, Fields.AsArray())));
  }
  std::string Select() const { return Builder.GetSelectSQL(Table, Fields.AsArray()); }

  TDbConnection* Db;
  TOPSQLBuilder Builder;
  TAttributePersister Persister;
  // Registration happens in this initializer. Table is declared after it because it looks up the
  // persister registered here; swapping the two would search for a class not yet registered.
  TOPFieldMapList& Fields = *Registry.RegisterPersister<T, TAttributePersister>().FieldMap();
  std::string Table = Registry.FindPersister<T>()->GetTableName();
};

using Executor = TEngineTest;
INSTANTIATE_TEST_SUITE_P(All, Executor, testing::ValuesIn(test::AllEngines),
                         testing::PrintToStringParamName());

TEST_P(Executor, ValuesRoundTripThroughAwkwardColumns) {
  TStore<TSample> store(Db, Dialect());
  store.Migrator.CreateSchema(Db);
  TSample first;
  first.Order = INT64_MIN;
  first.Price = TCurrency::Parse("-12345678901.2345");
  first.Text = "é😀'\\:x";
  first.Due = EncodeDateTime({2024, 2, 29, 23, 59, 59, 999});
  first.Born = EncodeDate(1815, 12, 10);
  first.Ratio = 0.1 + 0.2;
  first.Paid = true;
  TSample second;
  second.Order = INT64_MAX;
  second.Age = 7;

  for (TSample* sample : {&first, &second}) {
    store.Insert(*sample);
    TSample loaded;
    loaded.Id = sample->Id;
    // A stale value shows that a NULL column clears the field: for the first sample, Age must end
    // up without a value.
    loaded.Age = 1;
    EXPECT_TRUE(store.Load(loaded));
    EXPECT_EQ(loaded.Values(), sample->Values());
  }
  EXPECT_EQ(Rows("SELECT Id, ledra_x, Age FROM Sample ORDER BY Id"), "1|é😀'\\:x|NULL\n2||7");

  TKivObjectList list;
  TParams params;
  // No placeholder in the statement is called spare, so a surplus parameter has to be tolerated.
  // With least set to 2, only the second row qualifies.
  params.Add("spare");
  params.Add("least").SetAsInteger(2);
  OPExecutor().QueryCustomSQLList(list, OPListRegistry().FindManipulator(ClassOf(list)), ClassOf<TSample>(),
                                  store.Persister, store.Fields, store.Select() + " WHERE Id >= :least", &Db,
                                  &params, &store.Builder);
  ASSERT_EQ(list.Count(), 1U);
  EXPECT_EQ(dynamic_cast<TSample&>(list[0]).Values(), second.Values());
}

TEST_P(Executor, GeneratesUuidsAndDrawsFromSequences) {
  TStore<TTicket> store(Db, Dialect());
  store.Migrator.CreateSchema(Db);
  // Serial is already 9 and is kept, so no sequence is needed here, even on engines without one.
  // The empty Id is what gets generated.
  TTicket given;
  given.Serial = 9;
  store.Insert(given);
  EXPECT_THAT(Rows("SELECT Id FROM Ticket"),
              testing::MatchesRegex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}"));

  // The first insert left its generated Id in the object, so the same key goes in twice. SQLSTATE
  // class 23 stands for integrity violations.
  const ELedraExecutor duplicate = Caught<ELedraExecutor>([&] { store.Insert(given); });
  EXPECT_THAT(duplicate.SQLState, testing::StartsWith("23"));
  EXPECT_EQ(duplicate.CauseClassName, On(Postgres) ? "EPostgresError" : "EDbServerError");
  EXPECT_EQ(duplicate.ErrorCode == 0, On(Postgres));

  TTicket drawn;
  if (On(SQLite, MariaDB)) {
    EXPECT_THAT(Caught<ELedraExecutor>([&] { store.Insert(drawn); }).Message(), HasSubstr("no sequences"));
    return;
  }
  // Either statement must make 255 the first value drawn, although the start values differ. The
  // next draw is then 256, one more than Serial can hold.
  Execute({On(Postgres) ? "CREATE SEQUENCE serials START 255" : "CREATE SEQUENCE serials START WITH 254"});
  store.Insert(drawn);
  EXPECT_EQ(Rows("SELECT Serial FROM Ticket ORDER BY Serial"), "9\n255");
  TTicket tooMany;
  EXPECT_THAT(Caught<ELedraExecutor>([&] { store.Insert(tooMany); }).Message(),
              HasSubstr("256 lies outside"));
}

TEST(ExecutorChecks, ParametersAndColumnsMustBeMapped) {
  TDatabase database(SQLite);
  TStore<TTicket> store(database.Db, dSQLite);
  TTicket ticket;
  // :LEDRA_RET is no field of TTicket and comes before :typo, yet the message names only typo, so
  // that name is exempt from the check.
  const auto execute = [&] {
    OPExecutor().ExecuteSQL(ticket, store.Persister, store.Fields, "SELECT :Id, :LEDRA_RET, :typo", store.Db);
  };
  EXPECT_EQ(Caught<ELedraExecutor>(execute).Message(),
            "TOPExecutor.ExecuteSQL: SQL parameter \"typo\" is not filled by any mapped field of TTicket");
  const TWarnings warnings;
  // Unlike ExecuteSQL, a query lets an unfilled parameter through as NULL with a warning. The
  // condition is then false, no row comes back and Load returns false.
  EXPECT_FALSE(store.Load(ticket, "SELECT 'a' Id, 1 Serial WHERE :typo IS NOT NULL"));
  EXPECT_THAT(warnings.Lines, ElementsAre(HasSubstr("NULL is used")));
  // WHERE 0 gives no rows, so the missing column has to be noticed from the result's columns, not
  // while reading a row.
  EXPECT_THAT(Caught<ELedraExecutor>([&] { store.Load(ticket, "SELECT 'a' Id WHERE 0"); }).Message(),
              HasSubstr("no column \"Serial\""));

  ticket.Serial = 1;
  // The second field is Serial. Its hook runs although a value is set, and the foreign exception
  // must arrive wrapped in an ELedraExecutor.
  store.Fields[1].OnGenerateValue = [](auto&...) { throw std::runtime_error("dry"); };
  EXPECT_THAT(Caught<ELedraExecutor>([&] { store.Insert(ticket); }).Message(), HasSubstr("failed: dry"));
}

TEST(ExecutorChecks, AGeneratedKeyIsNotBoundedByItsSize) {
  TDatabase database(SQLite);
  TStore<TCounter> store(database.Db, dSQLite);
  store.Migrator.CreateSchema(database.Db);
  // 40000 is far above the size of 100 given for Id and also above the 16-bit limit of 32767. Both
  // the update and the load must still find the row by it.
  database.Db.ExecuteDirect("INSERT INTO Counter (Id, Note) VALUES (40000, 'a')");
  TCounter counter;
  counter.Id = 40000;
  counter.Note = "b";
  OPExecutor().ExecuteSQL(counter, store.Persister, store.Fields,
                          store.Builder.GetUpdateSQL(store.Table, store.Fields.AsArray()), store.Db,
                          &store.Builder);
  EXPECT_TRUE(store.Load(counter));
  EXPECT_EQ(counter.Note, "b");
}

TEST(KeyRetrieval, SQLServerReadsTheBatchAndResetsAfterAFailure) {
  TScriptedConnection db("TMSSQLConnection");
  TStore<TSample> store(db, DetectDialectFromConnection(&db));
  TSample sample;
  // The reply is one row with one unnamed column, from which the key 41 is read.
  db.OnCall = [](const TScriptedConnection::TCall& call) { call.Reply({""}, {"41"}); };
  store.Insert(sample);
  EXPECT_EQ(sample.Id, 41);

  const TWarnings warnings;
  db.OnCall = [](const TScriptedConnection::TCall& call) {
    // This refuses the insert batch, which starts with SET, and also the SET NOCOUNT OFF that
    // follows. The second failure may only become a warning, so that the caller still sees error
    // 2627 from the insert.
    if (call.Sql.starts_with("SET")) throw EDbServerError("refused", 2627, "23000");
  };
  EXPECT_EQ(Caught<ELedraExecutor>([&] { store.Insert(sample); }).ErrorCode, 2627);
  EXPECT_THAT(db.Calls, testing::Contains("SET NOCOUNT OFF"));
  EXPECT_THAT(warnings.Lines, ElementsAre(HasSubstr("Resetting the session")));
}

TEST(KeyRetrieval, OracleReadsAnOutputParameterThatMustFit) {
  TScriptedConnection db("TOracleConnection");
  TStore<TSample> store(db, DetectDialectFromConnection(&db));
  int64_t key = INT32_MAX;
  db.OnCall = [&](const TScriptedConnection::TCall& call) {
    // The key is raised after each use: the first insert gets 2147483647, which just fits the
    // 32-bit Id, and the second gets 2147483648, which must be refused.
    if (!call.Params.empty() && call.Params.back()->IsOutput) call.Params.back()->SetAsLargeInt(key++);
  };
  TSample sample;
  store.Insert(sample);
  EXPECT_EQ(sample.Id, INT32_MAX);
  EXPECT_THROW(store.Insert(sample), ELedraExecutor);
}

TEST(KeyRetrieval, TheGenericDialectRaisesAfterTheInsert) {
  TScriptedConnection db;
  TStore<TSample> store(db, dVanilla);
  TSample sample;
  EXPECT_THROW(store.Insert(sample), ELedraExecutor);
  // The error comes only after the INSERT was sent, so a caller can't take it to mean that no row
  // was written.
  EXPECT_THAT(db.Calls, testing::Contains(testing::StartsWith("INSERT")));
}

}  // namespace
}  // namespace ledra::sqltest
