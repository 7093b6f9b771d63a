/*
 * Drives saves through a TOPManager and compares what the database holds with what the objects in
 * memory hold afterwards, above all when a save or commit fails. The fixtures supply a database
 * with its tables and a configured Manager; a test that needs a rival writer opens another
 * connection and configures a second manager with the same mapping. Rows and Count read the stored
 * result, Caught hands back the raised exception, and TLog collects log lines for as long as it is
 * in scope. A failed operation is expected to put back what the manager itself had set, such as
 * key, version and state, while values set by the caller stay.
 */
#include <cfloat>
#include <csignal>
#include <cstdlib>
#include <limits>

#include <kiv/test/process.h>
#include <ledra/mementotracker.h>
#include <ledra/snapshot.h>

#include "manager/shop.h"

namespace ledra::managertest {
namespace {

// The engine's name becomes the suffix of the test name, which lets the test that runs itself
// again pick out one engine.
INSTANTIATE_TEST_SUITE_P(Engines, TManagerOnEngine, testing::ValuesIn(test::AllEngines),
                         testing::PrintToStringParamName());

// Titles run from "0" to count - 1 because Title is unique. The posts start as opsNew, so saving
// the list inserts them.
void AddPosts(TObjectListOf<TPost>& posts, int count) {
  for (int i = 0; i < count; ++i) posts.Add().Title = std::to_string(i);
}

TEST_P(TManagerOnEngine, TheLoserOfAConflictGetsItsOldVersionBack) {
  TPost& mine = Post("first");
  EXPECT_EQ(Rows("SELECT Revision, CreatedBy, ChangedBy FROM Post"), "1|7|NULL");

  const auto connection = Server.Connect();
  TOPManager rival;
  Configure(rival, *connection);
  rival.AuditInfo.SetStringID("rival");
  // With a tracker the rival's UPDATE names just the changed Score beside the key, version and
  // audit columns. It is set before the Load, so that the loaded values are there to compare with.
  TOPSnapshotManager tracker;
  tracker.SetManager(&rival);
  TPost theirs;
  theirs.Id = mine.Id;
  rival.Load(theirs);
  theirs.Score = 5;
  {
    // The inner scope ends the log before the next save, so that Lines holds the rival's one
    // statement.
    const TLog log(lkSQL);
    rival.Save(theirs, opsUpdate);
    EXPECT_THAT(
        log.Lines,
        ElementsAre(
            "UPDATE Post SET Id=:Id,Score=:Score,Revision=:Revision,ChangedBy=:ChangedBy WHERE (Id=:Id)"));
  }

  // The object still carries Revision 1 while the rival has moved the row to 2.
  mine.Title = "late";
  mine.State = opsUpdate;
  const auto conflict = Caught<ELedraConcurrencyConflict>([&] { Manager.Save(mine); });
  EXPECT_THAT(conflict.Message(), HasSubstr("by someone else"));
  // Error code 0 shows that the manager found this conflict itself. The Firebird test below
  // expects the engine's own code instead.
  EXPECT_EQ(std::tuple(conflict.ErrorCode, conflict.SQLState), std::tuple(0, ""));
  // The version and the audit flag are back at their values from before the attempt, but the
  // caller's title and state stay, so the caller can still see what it wanted to store.
  EXPECT_EQ(std::tuple(mine.Revision, mine.HasChangedBy, mine.Title, mine.State),
            std::tuple(1, false, "late", opsUpdate));
  EXPECT_EQ(Rows("SELECT Title, Score, Revision, ChangedBy FROM Post"), "first|5|2|rival");
}

// Firebird reports a row that another transaction holds as an update conflict of its own.
TEST(FirebirdManager, AnUpdateConflictOfTheEngineIsAVersionConflict) {
  TShopDatabase shop(TEngine::Firebird);
  TPost& mine = shop.Post("first");
  const auto connection = shop.Server.Connect();
  // Without a wait the rival fails at once. The transaction that holds the row is committed later
  // by this same thread, so waiting for it could not succeed.
  connection->Params.SetValue("LockTimeout", "0");
  TOPManager rival;
  shop.Configure(rival, *connection);
  rival.AuditInfo.SetStringID("rival");
  TPost theirs;
  theirs.Id = mine.Id;
  rival.Load(theirs);

  // Stays open until after both of the rival's attempts, which keeps the changed row held and
  // uncommitted meanwhile.
  shop.Manager.BeginTransaction();
  shop.Manager.Save(mine, opsUpdate);
  theirs.Score = 5;
  const auto conflict = Caught<ELedraConcurrencyConflict>([&] { rival.Save(theirs, opsUpdate); });
  EXPECT_THAT(conflict.Message(), HasSubstr("by someone else"));
  EXPECT_EQ(std::tuple(conflict.ErrorCode, conflict.SQLState), std::tuple(335544336, "40001"));
  EXPECT_EQ(theirs.Revision, 1);
  EXPECT_THROW(rival.Delete(theirs), ELedraConcurrencyConflict);
  shop.Manager.Commit();
  // Score 0 shows that the rival's 5 was never stored; Revision 2 comes from the update that held
  // the row.
  EXPECT_EQ(shop.Rows("SELECT Score, Revision FROM Post"), "0|2");
}

TEST_P(TManagerOnEngine, AListThatFailsOnItsLastItemLeavesNoTrace) {
  TObjectListOf<TPost> posts;
  AddPosts(posts, 1000);
  // Repeats the title of the first post, so the unique constraint is broken by the last of 1000
  // items, when the rest of the list has nothing wrong with it.
  posts[999].Title = "0";
  const TLog log(lkError);
  EXPECT_THROW(Manager.Save(posts), ELedraExecutor);
  EXPECT_THAT(log.Lines, ElementsAre(testing::StartsWith("Save failed: ELedraExecutor: ")));
  EXPECT_EQ(Count("Post"), "0");
  for (const TPost& post : posts) {
    // Key, version and audit values are back at their initial values and the state is new again,
    // so nothing in memory claims to be stored. ASSERT stops at the first wrong post instead of
    // reporting up to 1000.
    ASSERT_EQ(std::tuple(post.Id, post.Revision, post.CreatedBy, post.CreatedAt.Days, post.State),
              std::tuple(0, 0, 0, 0.0, opsNew));
  }
}

// Only SQLite and PostgreSQL have deferred constraints, so one of them is the second connection.
TEST_P(TManagerOnEngine, APartialCommitRestoresOnlyTheFailedConnectionsObjects) {
  const TDatabase second(GetParam() == TEngine::Postgres ? TEngine::Postgres : TEngine::SQLite);
  // The deferred foreign key accepts a leaf without a document at the INSERT and refuses it at the
  // commit. That makes a commit fail after its statements have succeeded.
  second.Execute({"CREATE TABLE Doc (Id INTEGER PRIMARY KEY)",
                  "CREATE TABLE Leaf (Id INTEGER PRIMARY KEY, DocId INTEGER REFERENCES Doc DEFERRABLE "
                  "INITIALLY DEFERRED)"});
  // The key is generated here instead of by the database. The orphan gets Id 9 before its insert,
  // so an Id of 0 at the end proves a restore.
  TOPFieldMap& key = *Registry.FindPersister<TLeaf>()->FieldMap()->FindPrimaryKeyField();
  key.SetOptions({foInKey, foInInsert});
  key.OnGenerateValue = [](TObject& leaf, const TOPFieldMap&, TDbConnection&) {
    static_cast<TLeaf&>(leaf).Id = 9;
  };
  // Leaves go to the second connection. For posts the route answers null, and they end up in the
  // fixture's own database.
  TRoute route(ClassOf<TLeaf>(), second.Db);
  Manager.ConnectionResolver = &route;
  TObject* sender = nullptr;
  Manager.OnPartialCommit = [&](TObject* from, ELedraPartialCommit&) { sender = from; };

  TPost post;
  TLeaf orphan;
  TKivList both;
  both.Add(&post);
  both.Add(&orphan);
  EXPECT_THROW(Manager.Save(both), ELedraPartialCommit);
  EXPECT_EQ(sender, &Manager);
  // The post's connection did commit, so it keeps Id 1 and is clean; the orphan goes from 9 back
  // to 0 and is new again.
  EXPECT_EQ(std::tuple(post.Id, post.State, orphan.Id, orphan.State), std::tuple(1, opsClean, 0, opsNew));
  // Rows returns text, so this joins two counts: "1" post and "0" leaves give "10", not ten.
  EXPECT_EQ(Count("Post") + second.Rows("SELECT COUNT(*) FROM Leaf"), "10");
}

// The test runs itself again, since the Firebird engine's threads would not survive a fork.
TEST_P(TManagerOnEngine, AProcessKilledDuringAListSaveStoresNothing) {
  // Set just for the child process. The child leaves its own fresh database and opens the
  // parent's, with the connection options that the parent passes along.
  if (const char* database = std::getenv("KIV_VICTIM_DATABASE")) {
    Db.Close();
    Db.DatabaseName = database;
    Db.Params.SetValue("options", std::getenv("KIV_VICTIM_OPTIONS"));
    // Saved and committed on its own before the list, so finding it later proves that the child
    // worked on the parent's database.
    Post("kept");
    TObjectListOf<TPost> posts;
    AddPosts(posts, 400);
    Manager.AfterSave = [&](TObject&, TObject& post, auto) {
      // Strikes after the 301st post has been saved, while the list's transaction is still open.
      // SIGKILL cannot be caught, so no rollback code runs in the child.
      if (&post == &posts[300]) raise(SIGKILL);
    };
    Manager.Save(posts);
  }
  // The parent lets go of the database while the child uses it.
  Db.Close();
  const testing::TestInfo& self = *testing::UnitTest::GetInstance()->current_test_info();
  // A killed process runs no destructors, so whatever the child puts under TMPDIR stays behind;
  // this folder collects it.
  const test::TTempFolder leftovers;
  const test::TRunResult victim =
      test::RunProgram({"env", "TMPDIR=" + leftovers.PathOf(""), "KIV_VICTIM_DATABASE=" + Db.DatabaseName,
                        Concat("KIV_VICTIM_OPTIONS=", Db.Params.Value("options")),
                        test::ProgramPath("persistence_manager_test"),
                        Concat("--gtest_filter=", self.test_suite_name(), ".", self.name())});
  // A death by SIGKILL is reported as 128 + 9 = 137. Another code means that the child ended
  // before or after the intended moment, and its output tells why.
  ASSERT_EQ(victim.ExitCode, 128 + SIGKILL) << victim.Output;
  EXPECT_EQ(Rows("SELECT Title FROM Post"), "kept");
}

TEST_F(TManagerTest, AListIsSavedByTheStatesOfItsItems) {
  TTag& changed = Tag("a");
  TTag& clean = Tag("b");
  TTag& doomed = Tag("c");
  TTag added;
  changed.Caption = "A";
  changed.State = opsUpdate;
  // Changed in memory while the state stays clean: the list save passes over it, and the row still
  // reads "b".
  clean.Caption = "B";
  doomed.State = opsDelete;
  // The same unique caption as the doomed tag, so the delete has to reach the database before this
  // insert.
  added.Caption = "c";
  TKivList list;
  for (TTag* tag : {&changed, &clean, &doomed, &added}) list.Add(tag);
  Manager.Save(list);
  EXPECT_EQ(Rows("SELECT Caption FROM Tag ORDER BY Id"), "A\nb\nc");
  EXPECT_EQ(std::tuple(changed.State, doomed.State, added.State), std::tuple(opsClean, opsDeleted, opsClean));
  // Saved by itself, a clean object raises, where the list merely skipped it.
  EXPECT_RAISES(Manager.Save(clean), "state 0");
}

TEST_F(TManagerTest, VersionsWrapRoundOrAreGuids) {
  // The insert keeps a version that is already set. The update then steps from INT32_MAX to
  // INT32_MIN instead of failing.
  TPost& post = Stored<TPost>([](TPost& post) { post.Revision = INT32_MAX; });
  Manager.Save(post, opsUpdate);
  EXPECT_EQ(post.Revision, INT32_MIN);

  TReply& reply = Stored<TReply>([&](TReply& reply) { reply.PostId = post.Id; });
  const std::string first = reply.Stamp;
  Manager.Save(reply, opsUpdate);
  EXPECT_THAT(first, testing::MatchesRegex("[0-9a-f-]{36}"));
  EXPECT_NE(reply.Stamp, first);
}

TEST_F(TManagerTest, TheAuditUserMustBeSetAndFit) {
  TPost post;
  // Cut down to 32 bits this would be 7, a believable user, so the save must raise rather than
  // truncate.
  Manager.AuditInfo.SetNumericalID((int64_t{1} << 32) + 7);
  EXPECT_RAISES(Manager.Save(post), "does not fit the property \"CreatedBy\"");
  Manager.AuditInfo.SetStringID("abc");
  Manager.AuditInfo.SetNumericalID(0);
  EXPECT_RAISES(Manager.Save(post), "\"abc\" is no integer");
  Manager.AuditInfo.SetStringID("");
  EXPECT_RAISES(Manager.Save(post), "has foCreatedBy, but no audit user");
  EXPECT_RAISES(Manager.AuditInfo.SetObjectID(&Builder), "cannot be the audit user");

  TTag user;
  // The audit user is the object's key; the tag itself was never saved.
  user.Id = 42;
  Manager.AuditInfo.SetObjectID(&user);
  Manager.Save(post);
  EXPECT_EQ(post.CreatedBy, 42);
}

TEST_F(TManagerTest, ADoomedTransactionRestoresWhatStillLives) {
  TOPSnapshotManager tracker;
  tracker.SetManager(&Manager);
  Manager.BeginTransaction();
  TPost& twice = Post("a");
  twice.Score = 1;
  Manager.Save(twice, opsUpdate);
  {
    // Destroyed while the transaction still runs. The later restore must leave it out, or it would
    // write to a dead object.
    TTag gone;
    Manager.Save(gone);
  }
  // The repeated title dooms the transaction but restores nothing yet: `twice` keeps Revision 2
  // until Commit raises.
  EXPECT_THROW(Post("a"), ELedraExecutor);
  EXPECT_EQ(twice.Revision, 2);
  EXPECT_THROW(Manager.Commit(), ELedraTransaction);
  // Restored to the time before its first save in the transaction, not merely before the last one.
  // Score 1 was set by the caller and stays.
  EXPECT_EQ(std::tuple(twice.Id, twice.Revision, twice.Score, twice.State), std::tuple(0, 0, 1, opsNew));
  EXPECT_EQ(tracker.Count(), 0u);
  EXPECT_RAISES(Manager.Rollback(), "No transaction is active");
}

// The server goes before the commit: the manager raises its own error, as it does for a statement.
TEST(ServerManager, LosingTheServerBeforeTheCommitRaisesATransactionError) {
  using enum TEngine;
  for (const TEngine engine : {Postgres, MariaDB, Firebird}) {
    TShopDatabase shop(engine);
    shop.Manager.BeginTransaction();
    TPost& post = shop.Post("lost");
    const auto choose = [&](const char* postgres, const char* mariadb, const char* firebird) {
      return engine == Postgres ? postgres : engine == MariaDB ? mariadb : firebird;
    };
    // Asked on the manager's own connection, since this is the one to be cut off.
    const std::string link = shop.Rows(choose("SELECT pg_backend_pid()", "SELECT CONNECTION_ID()",
                                              "SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    // Sent over a second connection. PostgreSQL is given up to 60000 ms to end the backend, so
    // that the commit does not race with it.
    shop.Server.Connect()->ExecuteDirect(
        Format(choose("SELECT pg_terminate_backend(%s, 60000)", "KILL %s",
                      "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %s"),
               link));
    const auto error = Caught<ELedraTransaction>([&] { shop.Manager.Commit(); });
    EXPECT_THAT(error.Message(), testing::StartsWith("TOPManager.Commit: ")) << int(engine);
    EXPECT_FALSE(error.CauseClassName.empty());
    EXPECT_EQ(std::tuple(post.Id, post.State), std::tuple(0, opsNew));
  }
}

// Borrows the table of TTag but has neither a persistence state nor the base TPersistent, so the
// tests pass the state to Save themselves.
class TPlain : public TReflect<TPlain> {
 public:
  static void Describe(TType<TPlain>& t) {
    t.Attributes(OPTableName("Tag"));
    t.Property("Id", &TPlain::Id, OPFieldOptions{foInKey, foAutoInc});
  }
  int32_t Id = 0;
};

TEST_F(TManagerTest, AnUnobservableObjectIsRestoredOnlyByItsOwnOperation) {
  Register<TPlain>();
  TPlain plain;
  // Throws once the insert has already given the object its Id, so Save has something to take
  // back.
  Manager.AfterSave = [](auto&&...) { throw std::logic_error("refused"); };
  const TLog log(lkError);
  EXPECT_THROW(Manager.Save(plain, opsNew), std::logic_error);
  EXPECT_EQ(plain.Id, 0);
  EXPECT_THAT(log.Lines, ElementsAre("Save failed: logic_error: refused"));

  Manager.AfterSave = nullptr;
  Manager.BeginTransaction();
  Manager.Save(plain, opsNew);
  Manager.Rollback();
  // Save had already returned, so the rollback undoes the row but leaves the object as it is. The
  // Id is 1 again because the first insert was undone too.
  EXPECT_EQ(plain.Id, 1);
}

class TSelfTracking : public TReflect<TSelfTracking, TPost>, public IOPDirtyTracking {
 public:
  static void Describe(TType<TSelfTracking>& t) {
    t.Attributes(OPTableName("Post"), OPPersistKind(pkBoth), OPVisibility{vcPublished, vcPrivate});
  }
  void SetSnapshot(TOPVariantArray values) override { Snapshot = std::move(values); }
  // An empty snapshot counts as none. `values` is overwritten either way.
  bool GetSnapshot(TOPVariantArray& values) const override { return !(values = Snapshot).empty(); }
  void MarkDirty(std::string_view name) override { Marked.emplace_back(name); }
  TUTF8StringArray GetDirtyFields() const override { return Marked; }
  void ClearSnapshot() override { Snapshot.clear(); }

  TOPVariantArray Snapshot;
  TUTF8StringArray Marked;
};

template <class TTracker>
void ExpectTracking(TShop& shop, const std::string& title) {
  TTracker tracker;
  EXPECT_EQ(OPManager().AttachedChangeTracker(), &tracker);
  tracker.SetManager(&shop.Manager);
  // Stored after the tracker is attached, so that this first save gives it values to compare with.
  auto& post = shop.Stored<TSelfTracking>([&](TPost& post) { post.Title = title; });

  post.State = opsUpdate;
  shop.Manager.Save(post);
  // Nothing has changed since the insert, so no update is made: the version stays 1 and the state
  // stays opsUpdate.
  EXPECT_EQ(std::tuple(post.Revision, post.State), std::tuple(1, opsUpdate));

  post.Score = 3;
  // Score is found by comparing values, whereas Title is unchanged and is reported just because it
  // was marked.
  tracker.MarkDirty(post, "Title");
  TUTF8StringArray names;
  EXPECT_TRUE(shop.Manager.GetDirtyFields(post, names));
  EXPECT_THAT(names, ElementsAre("Score", "Title"));
}

TEST_F(TManagerTest, EachTrackerFindsChangesAndSparesUnchangedObjects) {
  Register<TSelfTracking>();
  ExpectTracking<TOPSnapshotManager>(*this, "a");
  ExpectTracking<TOPMementoTracker>(*this, "b");
  ExpectTracking<TOPSelfTracker>(*this, "c");
  // Each call above stored one post, so index 2 is the one that TOPSelfTracker followed. With that
  // tracker gone, its snapshot must be empty.
  auto& last = static_cast<TSelfTracking&>(Objects[2]);
  EXPECT_THAT(last.Snapshot, IsEmpty());

  TOPSelfTracker tracker;
  tracker.SetManager(&Manager);
  Manager.Load(last);
  // Without a snapshot there is nothing to compare with, so unchanged members are reported as
  // dirty too.
  last.ClearSnapshot();
  TUTF8StringArray names;
  EXPECT_TRUE(Manager.GetDirtyFields(last, names));
  EXPECT_THAT(names, testing::IsSupersetOf({"Title", "Score", "Due"}));
  EXPECT_FALSE(Manager.GetDirtyFields(Tag("untracked"), names));
}

// Each member at the ends of its range, in the columns that CreateSchema makes.
class TExtremes : public TReflect<TExtremes, TEntity> {
 public:
  static void Describe(TType<TExtremes>& t) {
    t.Property("Big", &TExtremes::Big);
    t.Property("Positive", &TExtremes::Natural);
    t.Property("Ratio", &TExtremes::Real);
    t.Property("Whole", &TExtremes::Whole);
    t.Property("Amount", &TExtremes::Amount);
    t.Property("Moment", &TExtremes::Moment);
    t.Property("Birthday", &TExtremes::Day);
    // Room for 2097152, about twice the length to which the test grows its text.
    t.Property("Body", &TExtremes::Body, OPSize(1 << 21));
  }
  int64_t Big = 0;
  uint64_t Natural = 0;
  double Real = 0;
  TComp Whole;
  TCurrency Amount;
  TDateTime Moment;
  TDate Day;
  std::string Body;

  auto Values() const { return std::tuple(Big, Natural, Real, Whole, Amount, Moment.Days, Day.Days, Body); }
};

TEST_P(TManagerOnEngine, EachValueComesBackExactlyOrItsSaveRaises) {
  TOPRegistry registry;
  registry.RegisterPersister<TExtremes, TAttributePersister>();
  TOPManager manager;
  Configure(manager, Db);
  // Replaces what Configure has set, so it must come after it. With a registry of one class and no
  // links, CreateSchema adds just the table for TExtremes.
  manager.SetRegistry(&registry);
  manager.SetRelationRegistry(&registry.RelationRegistry());
  TOPManyToManyRegistry noLinks;
  manager.SetM2MRegistry(&noLinks);
  manager.CreateSchema(Db);
  // Grows past 1048576 bytes of multi-byte characters, quotes and backslashes, which faulty
  // quoting or a wrong character set would alter.
  std::string text;
  while (text.size() < (1 << 20)) text += "Über 😀 '\\ ";
  // Gives "exact" or the message of the failed save. The load stands outside the try, so an error
  // there fails the test instead of counting as a refusal.
  const auto tryValues = [&](const std::function<void(TExtremes&)>& fill) {
    TExtremes saved;
    fill(saved);
    try {
      manager.Save(saved);
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
    EXPECT_EQ(saved.State, opsClean);
    TExtremes loaded;
    loaded.Id = saved.Id;
    manager.Load(loaded);
    EXPECT_EQ(loaded.Values(), saved.Values());
    return std::string("exact");
  };
  // The order matters: the expected lists at the end match these entries by position.
  const std::vector<std::function<void(TExtremes&)>> values = {
      [&](TExtremes& x) {
        x.Big = INT64_MIN;
        x.Whole.Value = INT64_MAX;
        x.Natural = INT64_MAX;
        x.Real = DBL_MAX;
        x.Moment = EncodeDateTime({9999, 12, 31, 23, 59, 59, 999});
        x.Day = EncodeDate(1, 1, 1);
        x.Body = text;
      },
      [&](TExtremes& x) {
        x.Big = INT64_MAX;
        x.Whole.Value = INT64_MIN;
        x.Real = -DBL_MIN;
        x.Moment = EncodeDateTime({1, 1, 1, 0, 0, 0, 1});
        x.Day = EncodeDate(9999, 12, 31);
      },
      [](TExtremes& x) { x.Amount = TCurrency::Parse("99999999999999.9999"); },
      [](TExtremes& x) { x.Amount = TCurrency::Parse("-99999999999999.9999"); },
      [](TExtremes& x) { x.Amount = TCurrency::Parse("1234567890123.4567"); },
      [](TExtremes& x) { x.Amount = TCurrency::Parse("922337203685477.5807"); },
      [](TExtremes& x) { x.Amount = TCurrency::Parse("-922337203685477.5808"); },
      [](TExtremes& x) { x.Natural = UINT64_MAX; },
      [](TExtremes& x) { x.Moment = {1e9}; },
      [](TExtremes& x) { x.Day = {EncodeDate(1, 1, 1).Days - 1}; },
      [](TExtremes& x) { x.Real = -std::numeric_limits<double>::denorm_min(); },
      [](TExtremes& x) { x.Real = -DBL_MAX; },
  };
  std::vector<std::string> outcomes;
  for (const auto& fill : values) outcomes.push_back(tryValues(fill));
  // DECIMAL(18,4) has 14 digits before the point, but Firebird keeps the whole of an int64 in it. SQLite
  // keeps what a double keeps.
  const auto exact = testing::Eq(std::string("exact"));
  // Indexed by the engine's enum value, so the order must follow TEngine.
  const std::array<const char*, 4> refusals = {"cannot store the amount", "overflow", "Out of range", ""};
  const auto cut = testing::HasSubstr(refusals[size_t(GetParam())]);
  const auto tooLarge = testing::HasSubstr("too large for a database's 64-bit integer");
  const auto wild = testing::HasSubstr("is outside the years 1 to 9999");
  if (GetParam() == TEngine::SQLite) {
    EXPECT_THAT(outcomes,
                ElementsAre(exact, exact, cut, cut, cut, cut, cut, tooLarge, wild, wild, exact, exact));
  } else if (GetParam() == TEngine::Firebird) {
    // 922337203685477.5807 in steps of 0.0001 is exactly INT64_MAX, so it still fits here. Its 15
    // digits before the point are one too many for the engines in the last branch.
    EXPECT_THAT(outcomes, ElementsAre(exact, exact, exact, exact, exact, exact, exact, tooLarge, wild, wild,
                                      exact, exact));
  } else {
    EXPECT_THAT(outcomes,
                ElementsAre(exact, exact, exact, exact, exact, cut, cut, tooLarge, wild, wild, exact, exact));
  }
}

}  // namespace
}  // namespace ledra::managertest
