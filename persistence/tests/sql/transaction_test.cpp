/*
 * Checks how one TTransactionHandler carries a unit of work over several connections: nested
 * levels, a transaction that is already active, failures at the end, and connections destroyed on
 * the way. A test opens the unit with BeginTransaction, enlists connections with EnsureConnection,
 * and then looks at what Commit or Rollback did. Scripted connections log their statements in
 * Calls and fail where FailOn tells them to, while the last test runs against SQLite, Firebird and
 * Postgres.
 */
#include <kiv/test/scripted.h>
#include <ledra/transaction.h>

#include "sql/fixtures.h"

namespace ledra::sqltest {
namespace {

using enum TEngine;
using test::TScriptedConnection;

void FailOn(TScriptedConnection& connection, std::vector<std::string> statements) {
  // The list is captured by copy, since the handler is called long after FailOn has returned.
  connection.OnCall = [statements](const TScriptedConnection::TCall& call) {
    if (std::count(statements.begin(), statements.end(), call.Sql) > 0) {
      throw EDbServerError("No " + std::string(call.Sql), 7, "HY000");
    }
  };
}

TEST(Units, OnlyTheOutermostLevelEndsAndAnInnerRollbackDoomsIt) {
  TScriptedConnection db;
  // This stands as the connection's transaction before the unit, which must put it back after each
  // round.
  TDbTransaction earlier(db);
  TTransactionHandler unit;
  for (const bool doomed : {true, false}) {
    unit.BeginTransaction();
    unit.BeginTransaction();
    unit.EnsureConnection(&db);
    unit.EnsureConnection(&db);
    // The inner level returns false and sends nothing, so BEGIN is still the last call.
    EXPECT_FALSE(doomed ? unit.Rollback() : unit.Commit());
    EXPECT_EQ(db.Calls.back(), "BEGIN");
    if (doomed) {
      EXPECT_THROW(unit.Commit(), ELedraTransaction);
    } else {
      EXPECT_TRUE(unit.Commit());
    }
    EXPECT_EQ(db.Transaction(), &earlier);
  }
  // Two rounds give one CONNECT, and one BEGIN each although EnsureConnection ran twice.
  EXPECT_THAT(db.Calls, ElementsAre("CONNECT", "BEGIN", "ROLLBACK", "BEGIN", "COMMIT"));
  EXPECT_THROW(unit.Commit(), ELedraTransaction);
}

TEST(Units, AnActiveTransactionIsRefusedOrJoined) {
  TScriptedConnection db;
  TDbTransaction callers(db);
  callers.StartTransaction();
  TTransactionHandler unit;
  unit.BeginTransaction();
  EXPECT_THROW(unit.EnsureConnection(&db), ELedraTransaction);
  unit.ActiveTransactionPolicy = atpJoin;
  unit.EnsureConnection(&db);
  unit.Commit();
  // The only BEGIN is the caller's own, and the unit's Commit ends that transaction.
  EXPECT_THAT(db.Calls, ElementsAre("CONNECT", "BEGIN", "COMMIT"));
  EXPECT_EQ(db.Transaction(), &callers);
}

TEST(Units, AFailedFirstCommitPassesOnAndAFailedRollbackReopens) {
  TScriptedConnection first;
  TScriptedConnection second;
  TScriptedConnection inMemory;
  inMemory.InMemory = true;
  FailOn(first, {"COMMIT"});
  FailOn(second, {"ROLLBACK"});
  FailOn(inMemory, {"ROLLBACK"});
  TTransactionHandler unit;
  unit.BeginTransaction();
  for (TDbConnection* connection : {&first, &second, &inMemory}) unit.EnsureConnection(connection);
  // Nothing has been committed when the first COMMIT fails, so the error keeps its type and the
  // failed rollbacks are added to its message.
  EXPECT_EQ(Caught<EDbServerError>([&] { unit.Commit(); }).Message(),
            "No COMMIT\nRollback failed: No ROLLBACK\nNo ROLLBACK");
  EXPECT_EQ(first.Calls.back(), "ROLLBACK");
  // A connection that cannot roll back is opened afresh, but not one in memory, whose data would
  // go with it.
  EXPECT_EQ(second.Calls.back(), "CONNECT");
  EXPECT_EQ(inMemory.Calls.back(), "ROLLBACK");
  EXPECT_EQ(unit.GetConnectionCount(), 0U);
}

TEST(Units, WhatIsDestroyedDropsOut) {
  TScriptedConnection survivor;
  {
    auto doomed = std::make_unique<TScriptedConnection>();
    auto earlier = std::make_unique<TDbTransaction>(survivor);
    TTransactionHandler unit;
    unit.BeginTransaction();
    unit.EnsureConnection(doomed.get());
    unit.EnsureConnection(&survivor);
    doomed.reset();
    earlier.reset();
    EXPECT_EQ(unit.GetConnectionCount(), 1U);
  }
  // The unit was never ended, so its destructor rolled back.
  EXPECT_EQ(survivor.Calls.back(), "ROLLBACK");
  EXPECT_EQ(survivor.Transaction(), nullptr);
}

TEST(Units, ALaterFailureIsReportedAsAPartialCommit) {
  TDatabase a(SQLite);
  TDatabase b(Firebird);
  TDatabase c(Postgres);
  a.Db.Name = "a";
  b.Db.Name = "b";
  TTransactionHandler unit;
  unit.BeginTransaction();
  for (TDatabase* each : {&a, &b, &c}) {
    // The deferred constraint lets the duplicate row in and fails only at COMMIT, by which time a
    // and b have committed.
    each->Execute({each == &c ? "CREATE TABLE t (n INT UNIQUE DEFERRABLE INITIALLY DEFERRED)"
                              : "CREATE TABLE t (n INT)"});
    unit.EnsureConnection(&each->Db);
    each->Execute({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (1)"});
  }
  bool told = false;
  unit.OnPartialCommit = [&](TObject* sender, ELedraPartialCommit&) {
    told = sender == &unit;
    throw std::runtime_error("must not replace the error");
  };
  const auto error = Caught<ELedraPartialCommit>([&] { unit.Commit(); });
  EXPECT_TRUE(told);
  EXPECT_THAT(error.Message(), HasSubstr("2 of 3"));
  EXPECT_EQ(error.SQLState, "23505");
  EXPECT_THAT(error.CommittedConnections, ElementsAre("a", "b"));
  EXPECT_EQ(error.FailedConnection, "postgres");
  EXPECT_THAT(unit.CommittedConnections(), ElementsAre(&a.Db, &b.Db));
  for (TDatabase* each : {&a, &b, &c})
    EXPECT_EQ(each->Rows("SELECT COUNT(*) FROM t"), each == &c ? "0" : "2");

  unit.BeginTransaction();
  unit.EnsureConnection(&c.Db);
  c.Execute({"INSERT INTO t VALUES (1)"});
  // Postgres answers the COMMIT of a failed transaction with a rollback and no error, so the unit
  // has to raise one itself.
  EXPECT_THROW(c.Execute({"INSERT INTO t VALUES ('swallowed')"}), EPostgresError);
  EXPECT_THROW(unit.Commit(), EPostgresError);
}

}  // namespace
}  // namespace ledra::sqltest
