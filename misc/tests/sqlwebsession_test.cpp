/*
 * Tests web sessions kept in SQL tables, on SQLite and PostgreSQL with three storage types, and
 * then the factory alone with a scripted connection or none. SqlSession gives a test one database
 * and the factories A and B, each on its own connection. A test typically makes a session with
 * NewSessionWith, opens it again by its identifier through Begin, changes it, and reads it back
 * through a newly opened session, so that the answer comes from the database. Events records the
 * callbacks of InitSession in order.
 */
#include <kiv/misc/sqlwebsession.h>

#include <gmock/gmock.h>

#include <limits>
#include <thread>

#include <kiv/test/databases.h>
#include <kiv/test/scripted.h>

namespace kiv {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::ThrowsMessage;

using TSession = std::unique_ptr<TCustomSession>;

TKivHTTPRequest RequestWith(std::string_view cookie) {
  TKivHTTPRequest request;
  request.CookieFields = {{"KivWebSession", std::string(cookie)}};
  return request;
}

// Two factories on one database stand for two server processes.
class SqlSession : public testing::TestWithParam<std::tuple<test::TEngine, TDBSessionStorageType>> {
 protected:
  SqlSession() {
    A.StorageType = B.StorageType = std::get<1>(GetParam());
    A.SetConnection(ConnectionA.get());
    B.SetConnection(ConnectionB.get());
    // B needs no tables of its own, because both connections lead to the same database.
    A.CreateTables();
  }

  TSession Begin(TSessionFactory& factory, std::string_view cookie = "") {
    TSession session = factory.CreateSession(RequestWith(cookie));
    session->InitSession(
        RequestWith(cookie), [this](TCustomSession&) { Events.emplace_back("new"); },
        [this](TCustomSession&) { Events.emplace_back("expired"); });
    return session;
  }

  std::string NewSessionWith(std::initializer_list<std::pair<const char*, const char*>> variables) {
    const TSession session = Begin(A);
    for (const auto& [name, value] : variables) session->SetSessionVariable(name, value);
    // Drops the "new" of this setup, so that a test sees only the events it causes itself.
    Events.clear();
    // The session goes away here without DoneSession, so its variables must have been written as
    // they were set.
    return session->GetSessionID();
  }

  std::string SessionCount() { return test::RowsOf(*ConnectionA, "SELECT COUNT(*) FROM KivWebSessions"); }

  // Declared first, so that it is destroyed after the connections and factories that use it.
  test::TTestDatabase Database{std::get<0>(GetParam())};
  std::unique_ptr<TDbConnection> ConnectionA = Database.Connect();
  std::unique_ptr<TDbConnection> ConnectionB = Database.Connect();
  TDBSessionFactory A;
  TDBSessionFactory B;
  std::vector<std::string> Events;
};

TEST_P(SqlSession, ConcurrentChangesBothSurviveAndWhatWasOnlyReadDoesNotWin) {
  const std::string id = NewSessionWith({{"login", "ann"}, {"theme", "light"}});
  // Holds back what second changes until DoneSession, which puts its write after both changes of
  // first.
  B.DeferFlush = true;
  const TSession first = Begin(A, id);
  TSession second = Begin(B, id);
  first->RemoveVariable("login");
  first->SetSessionVariable("theme", "dark");
  // Differs from "theme" only in case and must stay a variable of its own. The value has outer
  // blanks, quotes and an equals sign, which a text format could lose.
  second->SetSessionVariable("Theme", " é=\"x\" ");
  B.DoneSession(std::move(second));

  const TSession later = Begin(A, id);
  // If second wrote back all that it had read, login would return and theme would be light again.
  EXPECT_FALSE(later->SessionVariableExists("login"));
  EXPECT_EQ(later->GetSessionVariable("theme"), "dark");
  EXPECT_EQ(later->GetSessionVariable("Theme"), " é=\"x\" ");
  EXPECT_TRUE(Events.empty());
}

TEST_P(SqlSession, RegenerationMovesTheVariablesAndKillsTheOldId) {
  const std::string oldId = NewSessionWith({{"login", "ann"}});
  TKivHTTPResponse response;
  Begin(A, oldId)->RegenerateSessionID(response);
  const TCookie& cookie = response.Cookies.at(0);
  EXPECT_THAT(cookie.ToString(), EndsWith("; Path=/; HttpOnly; SameSite=Lax"));
  EXPECT_EQ(Begin(B, cookie.Value)->GetSessionVariable("login"), "ann");
  // The old identifier no longer opens anything, so this is a new and empty session.
  EXPECT_FALSE(Begin(B, oldId)->SessionVariableExists("login"));
}

TEST_P(SqlSession, DeletionElsewhereEndsTheSession) {
  const std::string id = NewSessionWith({{"login", "ann"}});
  const TSession survivor = Begin(A, id);
  const TSession terminator = Begin(B, id);
  terminator->Terminate();
  EXPECT_THAT([&] { terminator->SetSessionVariable("a", "b"); },
              ThrowsMessage<EWebSessionError>(SErrSessionTerminated));

  // The row is already gone. The write must not bring it back, and the response has to empty the
  // cookie instead.
  survivor->SetSessionVariable("cart", "1");
  TKivHTTPResponse response;
  survivor->InitResponse(response);
  EXPECT_EQ(response.Cookies.at(0).Value, "");
  EXPECT_EQ(SessionCount(), "0");
}

TEST_P(SqlSession, AnExpiredOrForgedCookieGetsANewSession) {
  const std::string expired = NewSessionWith({{"login", "ann"}});
  // Nobody opens this second session again; it is there for CleanupSessions to remove.
  NewSessionWith({{"login", "bob"}});
  ConnectionA->ExecuteDirect("UPDATE KivWebSessions SET Expires = '2000-01-01 00:00:00'");
  for (const std::string& cookie : {expired, std::string("' OR ''='"), std::string(40, 'a')}) {
    const TSession session = Begin(B, cookie);
    EXPECT_NE(session->GetSessionID(), cookie);
    EXPECT_FALSE(session->SessionVariableExists("login"));
  }
  // The expired cookie gives "expired" and "new". The malformed one gives just "new". The last has
  // the form of an identifier but no row, and is reported like an expired one.
  EXPECT_THAT(Events, ElementsAre("expired", "new", "new", "expired", "new"));

  // Two sessions at first and three new ones make five, less the expired one that was opened. The
  // cleanup then removes the other expired one, which leaves three.
  EXPECT_EQ(SessionCount(), "4");
  A.CleanupSessions();
  EXPECT_EQ(SessionCount(), "3");
}

TEST_P(SqlSession, ALineFeedInjectsNothing) {
  const TSession session = Begin(A);
  const auto inject = [&] { session->SetSessionVariable("note", "x\nadmin=1"); };
  // The INI form keeps one variable to a line, so the line feed would begin a second variable,
  // admin. It is refused there, while the other storage types keep it as part of the value.
  if (A.StorageType == stIniBlob) {
    EXPECT_THROW(inject(), EWebSessionError);
  } else {
    inject();
  }
  // Shows that the session can still be written after a refusal.
  session->SetSessionVariable("after", "1");

  const TSession later = Begin(B, session->GetSessionID());
  EXPECT_FALSE(later->SessionVariableExists("admin"));
  EXPECT_TRUE(later->SessionVariableExists("after"));
}

TEST_P(SqlSession, WhatTheTablesCannotHoldIsRefusedAlikeAndTheSessionStaysReadable) {
  using namespace std::string_literals;
  const TSession session = Begin(A);
  // Bytes that are not UTF-8, and NULs, in the name and in the value. The s suffix keeps the NULs,
  // at which a plain literal would end.
  for (const auto& [name, value] :
       {std::pair{"\xFE"s, "1"s}, {"a"s, "\xFF"s}, {"\0"s, "1"s}, {"a"s, "x\0y"s}}) {
    EXPECT_THROW(session->SetSessionVariable(name, value), EWebSessionError) << testing::PrintToString(name);
  }
  // These 100 characters take 200 bytes in UTF-8, so the limit must count characters.
  std::string longest;
  for (int i = 0; i < 100; ++i) longest += "é";
  session->SetSessionVariable(longest, "1");
  // With 101 characters the name is too long for the key-value storage, the only one here with
  // such a limit.
  const auto setTooLong = [&] { session->SetSessionVariable(longest + "x", "2"); };
  if (A.StorageType == stKeyValue) {
    EXPECT_THAT(setTooLong, ThrowsMessage<EWebSessionError>(HasSubstr("longer than 100 characters")));
  } else {
    setTooLong();
  }
  session->SetSessionVariable("a", "é");

  const TSession later = Begin(B, session->GetSessionID());
  EXPECT_EQ(later->GetSessionVariable("a"), "é");
  EXPECT_EQ(later->GetSessionVariable(longest), "1");
  EXPECT_EQ(later->SessionVariableExists(longest + "x"), A.StorageType != stKeyValue);
}

TEST_P(SqlSession, ThreadsShareAFactory) {
  const std::string id = NewSessionWith({});
  A.CleanupInterval = 5;
  std::vector<std::jthread> threads;
  for (int i = 0; i < 16; ++i) {
    // Takes i by value, since the loop changes it while the thread runs.
    threads.emplace_back([&, i] {
      TSession session = A.CreateSession({});
      session->InitSession(RequestWith(id));
      session->SetSessionVariable(std::to_string(i), "x");
      A.DoneSession(std::move(session));
    });
  }
  // Destroying a jthread joins it, so the writes are finished before the session is read.
  threads.clear();

  const TSession later = Begin(B, id);
  // The threads wrote to one session at the same time, and none may have overwritten another's
  // variable.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(later->SessionVariableExists(std::to_string(i))) << i;
}

TEST_P(SqlSession, ALostRaceIsReportedWithoutTheId) {
  const std::string id = NewSessionWith({});
  // With a single attempt, the first conflict is reported instead of being tried again.
  B.WriteAttempts = 1;
  // Opened before A makes its change, so what it has read is out of date when it writes.
  const TSession loser = Begin(B, id);
  Begin(A, id)->SetSessionVariable("a", "1");
  const auto write = [&] { loser->SetSessionVariable("b", "2"); };
  if (B.UseVersion()) {
    // Whoever has the identifier has the session, so it must not get into an error text.
    EXPECT_THAT(write,
                ThrowsMessage<EWebSessionError>(AllOf(HasSubstr("after 1 attempts"), Not(HasSubstr(id)))));
  } else {
    EXPECT_NO_THROW(write());
  }
}

// Two engines with three storage types run each of the tests above six times.
INSTANTIATE_TEST_SUITE_P(, SqlSession,
                         testing::Combine(testing::Values(test::TEngine::SQLite, test::TEngine::Postgres),
                                          testing::Values(stKeyValue, stJSONBlob, stIniBlob)));

TEST(SqlSessionFactory, TimeOutsOutsideAMinuteToAYearAreRefusedWhenSet) {
  TDBSessionFactory factory;
  TSqlWebSession session(factory);
  for (const int minutes : {1, MaxSessionTimeOutMinutes}) {
    session.SetTimeOutMinutes(minutes);
    EXPECT_EQ(session.TimeOutMinutes(), minutes);
  }
  for (const int minutes : {std::numeric_limits<int>::min(), -1, 0, MaxSessionTimeOutMinutes + 1}) {
    EXPECT_THAT([&] { session.SetTimeOutMinutes(minutes); },
                ThrowsMessage<EWebSessionError>(HasSubstr(std::to_string(minutes) + " minutes")));
  }
  // The refused values have left the last accepted one in place.
  EXPECT_EQ(session.TimeOutMinutes(), MaxSessionTimeOutMinutes);
}

TEST(SqlSessionFactory, TablesFollowTheDialectAndStorage) {
  // The factory chooses the SQL dialect by this name.
  test::TScriptedConnection oracle("TOracleConnection");
  TDBSessionFactory factory;
  factory.SetConnection(&oracle);
  factory.StorageType = stJSONBlob;
  factory.SessionsTable = "SessionsOfAnApplicationWithALongName";
  // Names made by the factory are cut to 30 characters: PK_ leaves room for 27 of the table's name
  // and IDX_ for 26. The table's own name, with 36, is not cut.
  EXPECT_THAT(
      factory.GetCreateTablesSQL(),
      ElementsAre(
          "CREATE TABLE SessionsOfAnApplicationWithALongName (SessionID VARCHAR2(40) NOT NULL, "
          "Expires TIMESTAMP NOT NULL, SessionData CLOB, SessionVersion VARCHAR2(40), "
          "CONSTRAINT PK_SessionsOfAnApplicationWith PRIMARY KEY (SessionID))",
          "CREATE INDEX IDX_SessionsOfAnApplicationWit ON SessionsOfAnApplicationWithALongName (Expires)"));
}

TEST(SqlSessionFactory, AFailedRollbackDoesNotHideTheFirstError) {
  test::TScriptedConnection connection;
  connection.OnCall = [](const test::TScriptedConnection::TCall& call) {
    // The cleanup's statement fails first, and then its rollback too, as happens when the
    // connection is lost.
    if (call.Sql.starts_with("DELETE")) throw EDatabaseError("The server has gone");
    if (call.Sql == "ROLLBACK") throw EDatabaseError("Not connected");
  };
  TDBSessionFactory factory;
  factory.SetConnection(&connection);
  EXPECT_THAT([&] { factory.CleanupSessions(); }, ThrowsMessage<EDatabaseError>(HasSubstr("has gone")));
  // The transaction must count as ended although the rollback failed, or the factory could not
  // begin another.
  EXPECT_FALSE(factory.GetTransaction().Active());
}

TEST(SqlSessionFactory, IsTheDefaultAndNeedsAConnection) {
  const TSession session = SessionFactory().CreateSession({});
  // Without InitSession there is no session to read; with it, the missing connection is what
  // fails.
  EXPECT_THAT([&] { session->GetSessionVariable("a"); }, ThrowsMessage<EWebSessionError>(SErrNoSession));
  EXPECT_THAT([&] { session->InitSession({}); }, ThrowsMessage<EWebSessionError>(SErrNoConnection));
}

}  // namespace
}  // namespace kiv
