/*
 * Loads objects by criteria, by key, by the caller's SQL, through lazy members and into child and
 * association lists, and checks what happens to edits, soft-deleted rows and transactions on the
 * way. Loading into a list of posts appends to it, so several tests run a few loads in a row and
 * compare all titles at the end. The last tests use a scripted connection or none, to provoke
 * failures and to watch the log hook and borrowed objects.
 */
#include <kiv/db/log.h>
#include <kiv/test/scripted.h>
#include <ledra/snapshot.h>

#include "manager/interfaceprobe.h"
#include "manager/shop.h"

namespace ledra::managertest {
namespace {

// Starting at a later index skips what the list already held before a load.
std::string Titles(const TObjectListOf<TPost>& posts, size_t from = 0) {
  std::vector<std::string> titles;
  for (size_t i = from; i < posts.Count(); ++i) titles.push_back(posts[i].Title);
  return Join(titles, "\n");
}

TEST_P(TManagerOnEngine, ACriteriaLoadMatchesHandWrittenSqlAndKeepsEdits) {
  TOPSnapshotManager tracker;
  tracker.SetManager(&Manager);
  // The title with "500x!" would match if % and _ worked as wildcards, and the one with "50%_"
  // lacks the final mark, so a missing escape changes the result.
  for (const char* title : {"a 50%_! a", "b 50%_!", "c 500x!", "d 50%_", "e 50%_!", "f 50%_!!", "g 50%_!"})
    Post(title);
  Manager.Delete(Objects[4]);

  TObjectListOf<TPost> posts;
  Manager.Load<TPost>(posts, "Title = 'c 500x!'");
  // This edit is not saved yet. The next load goes into the same list and must neither drop nor
  // overwrite it, which the Score query further down proves.
  posts[0].Score = 9;
  posts[0].State = opsUpdate;

  TOPCriteria criteria;
  criteria.Where("Title", opContains, "50%_!")
      .AddAnd("Due", opEqual, EncodeDate(2024, 5, 1))
      .OrderBy("title desc");
  // Without the deleted "e", the matches in descending order are g, f, b and a. Skipping one and
  // taking two gives f and b.
  Manager.Load<TPost>(posts, criteria.Offset(1).Limit(2));
  // Firebird counts rows from 1 and includes both ends, so rows 2 to 3 equal an offset of 1 with a
  // limit of 2.
  const char* page = GetParam() == TEngine::Firebird ? "ROWS 2 TO 3" : "LIMIT 2 OFFSET 1";
  EXPECT_EQ(Titles(posts, 1), "f 50%_!!\nb 50%_!");
  EXPECT_EQ(Titles(posts, 1), Rows(Concat("SELECT Title FROM Post WHERE Title LIKE '%50#%#_!%' ESCAPE '#' "
                                          "AND DeletedAt IS NULL ORDER BY Title DESC ",
                                          page)));
  Manager.Save(posts);
  EXPECT_EQ(Rows("SELECT Title FROM Post WHERE Score = 9"), "c 500x!");

  posts.Clear();
  // A limit of 0 means no rows, unlike None, which lifts the limit; the titles below come from the
  // second load alone.
  Manager.Load<TPost>(posts, criteria.Limit(0));
  Manager.Load<TPost>(posts, criteria.Limit(TOPCriteria::None).Offset(2).IncludeDeleted());
  EXPECT_EQ(Titles(posts), "e 50%_!\nb 50%_!\na 50%_! a");
}

TEST_P(TManagerOnEngine, ADateIsOrderedAgainstAMomentAsItsMidnight) {
  const TDateTime midnight{Post("first").Due.Days};
  const TDateTime noon{midnight.Days + 0.5};
  Stored<TPost>([](TPost& post) {
    post.Title = "second";
    post.Due.Days += 1;
  });
  const auto titles = [&](TOPCriteria& criteria) {
    TObjectListOf<TPost> posts;
    Manager.Load<TPost>(posts, criteria.OrderBy("Id"));
    return Titles(posts);
  };
  // The first post counts as midnight and so lies before noon of its own day. If the moment were
  // cut to its date, opLess with noon would find nothing.
  const std::tuple<TOPCompareOp, TDateTime, const char*> cases[] = {
      {opLess, noon, "first"},     {opLessOrEqual, noon, "first"},
      {opGreater, noon, "second"}, {opGreaterOrEqual, noon, "second"},
      {opLess, midnight, ""},      {opGreaterOrEqual, midnight, "first\nsecond"},
  };
  for (const auto& [op, moment, expected] : cases)
    EXPECT_EQ(titles(TOPCriteria().Where("Due", op, moment)), expected) << int{op};
  // The range runs from noon to noon and holds just one midnight, that of the second post.
  EXPECT_EQ(titles(TOPCriteria().WhereBetween("Due", {noon, TDateTime{noon.Days + 1}})), "second");
}

TEST_P(TManagerOnEngine, LazyMembersLoadOnFirstUseAndNotAfterTheManagerIsGone) {
  TFolder& stored = Folder();
  Doc(stored);
  Doc(Folder());
  Stored<TDoc>([](TDoc& doc) { doc.HasFolder = false; });
  Tag("unlinked");
  Manager.AddAssociation(Tag("linked"), stored);

  // A manager of its own, so that it can be freed while the documents it loaded live on.
  auto manager = std::make_unique<TOPManager>();
  Configure(*manager, Db);
  TObjectListOf<TDoc> docs;
  manager->Load<TDoc>(docs, TOPCriteria().OrderBy("Id"));
  EXPECT_EQ(manager->LazyBindingCount(), 3u);
  // Nothing has read Folder yet, so its target is still blank; the next line reads it and thereby
  // fills OwnFolder.
  EXPECT_EQ(docs[0].OwnFolder.Id, 0);
  EXPECT_EQ(docs[0].Folder->Docs->Count(), 1u);
  ASSERT_EQ(docs[0].Folder->Tags->Count(), 1u);
  EXPECT_EQ(docs[0].OwnFolder.TagList[0].Caption, "linked");
  // A document without a folder gives an untouched new object instead of an error.
  EXPECT_EQ(docs[2].Folder->State, opsNew);
  docs.Delete(0);
  EXPECT_EQ(manager->LazyBindingCount(), 2u);

  manager.reset();
  // After the deletion, index 0 is the former second document. Its folder was not read before, so
  // this access has to load and finds the manager gone.
  EXPECT_RAISES(docs[0].Folder.GetValue(), "class \"TDoc\": the manager that loaded it was freed");
}

// The probe keeps the answer for the last type it saw; objects that put the interface elsewhere, or lack it,
// must not get that answer.
TEST(InterfaceProbe, AnswersAsTheCastDoesWhenTheTypeChanges) {
  struct TStateful : TObject, IOPPersistenceState {
    TObjectPersistenceState GetPersistenceState() const override { return opsClean; }
    void SetPersistenceState(TObjectPersistenceState) override {}
  };
  struct TPadding {
    virtual ~TPadding() = default;
    int64_t Bytes[3] = {};
  };
  // The padding comes first and moves the TObject part, so an answer kept for TStateful would
  // point to the wrong place here.
  struct TShifted : TPadding, TStateful {};
  TObject plain;
  TStateful stateful;
  TShifted shifted;
  TOPInterfaceProbe<IOPPersistenceState> probe;
  // Neighbours of the same type use the kept answer, and changes of type must replace it. The
  // repeated plain object covers a kept answer that says the interface is absent.
  for (TObject* object : {&plain, static_cast<TObject*>(&stateful), static_cast<TObject*>(&shifted),
                          static_cast<TObject*>(&shifted), static_cast<TObject*>(&stateful), &plain, &plain,
                          static_cast<TObject*>(&shifted)})
    EXPECT_EQ(probe(*object), dynamic_cast<IOPPersistenceState*>(object)) << object->ClassName();
}

TEST_F(TManagerTest, LoadsByKeyAndByTheCallersSql) {
  Post("a");
  Manager.Delete(Post("b"));
  int loads = 0;
  Manager.AfterLoad = [&](auto&...) { ++loads; };
  TPost post;
  post.Id = 1;
  Manager.Load(post, true);
  // With true the object is merely marked as known by its key: the title is not read and AfterLoad
  // does not run.
  EXPECT_EQ(std::tuple(post.State, post.Title, loads), std::tuple(opsKey, "", 0));
  // The caller's SQL runs without the filter on deleted rows, so it finds the second post. The
  // list holds parameter names and values in turn.
  Manager.LoadSQL(post, "SELECT * FROM Post WHERE Title = :title", {"title", "b"});
  EXPECT_EQ(std::tuple(post.State, post.Id, loads), std::tuple(opsClean, 2, 1));

  TObjectListOf<TPost> posts;
  Manager.LoadSQL(posts, ClassOf<TPost>(), "SELECT * FROM Post ORDER BY Id DESC");
  Load<TPost>(Manager, posts, Prop("Title") == "a" || Prop("Id") > 1);
  Manager.Load<TPost>(posts, "Id = 2 OR Id = 1");
  Manager.SetOptions({});
  Manager.Load<TPost>(posts, "Id = 2");
  // The first load gives b and a, the next two skip the deleted b and give a each. Clearing the
  // options switches that filter off, so the last load finds b again.
  EXPECT_EQ(Titles(posts), "b\na\na\na\nb");

  // The marker is refused even inside a quoted literal.
  EXPECT_RAISES(Manager.Load<TPost>(posts, "Title = '/* --'"), "must not hold \"--\"");
  EXPECT_RAISES(Manager.Load<TPost>(post), "no manipulator");
  EXPECT_RAISES(Manager.Load<TEntity>(posts), "\"TEntity\" is not registered");
  EXPECT_RAISES(Manager.LoadSQL(post, "SELECT 1", {"a"}), "in pairs");
  EXPECT_RAISES(Manager.LoadSQL(post, "SELECT 1", {1, 2}), "must be text");
}

TEST_F(TManagerTest, FindsChildAndAssociationListsByName) {
  TFolder& folder = Folder();
  Doc(folder);
  TTag& tag = Tag("t");
  Manager.AddAssociation(folder, tag);
  Manager.LoadChildren(folder, "doclist");
  Manager.LoadAllChildren(folder);
  Manager.LoadAssociations(folder, "taglist");
  // The documents were loaded twice but count once, so loading children refills the list instead
  // of adding to it.
  EXPECT_EQ(std::tuple(folder.DocList.Count(), folder.TagList.Count()), std::tuple(1u, 1u));
  Manager.RemoveAssociation(tag, folder);
  // Removing a link that is already gone is no error, and the order of the two ends does not
  // matter.
  Manager.RemoveAssociation(tag, folder);
  Manager.LoadAssociations(folder, ClassOf<TTag>(), "TagList");
  EXPECT_TRUE(folder.TagList.IsEmpty());

  EXPECT_RAISES(Manager.LoadChildren(folder, folder.DocList), "several child relations");
  EXPECT_RAISES(Manager.LoadChildren(folder, "FolderList"), "holds no list");
  EXPECT_RAISES(Manager.LoadChildren(folder, "Other"), "has the list property \"Other\"");
  EXPECT_RAISES(Manager.LoadChildren(Objects[1], "TagList"), "holds many-to-many associations");
  EXPECT_RAISES(Manager.LoadAssociations(folder, "DocList"), "no many-to-many list property");
  EXPECT_RAISES(Manager.AddAssociation(folder, TTag()), "between TFolder (PK=1) and TTag (PK=0)");
}

TEST_F(TManagerTest, AMissingRowOrASecondLinkDoesNotDoomTheTransaction) {
  Manager.BeginTransaction();
  TFolder& folder = Folder();
  TTag& tag = Tag("t");
  Manager.AddAssociation(folder, tag);
  // The same pair with its ends swapped counts as the same link. Both errors must leave the
  // transaction usable, since the commit below has to keep the first link.
  EXPECT_RAISES(Manager.AddAssociation(tag, folder), "already associated");
  TTag missing;
  EXPECT_RAISES(Manager.Load(missing), "No row was found");
  Manager.Commit();
  EXPECT_EQ(Count("FolderTag"), "1");
}

TEST(ManagerOnScript, AFailedRollbackJoinsTheMessageOfTheFirstError) {
  test::TScriptedConnection connection;
  // Both the query and the rollback that follows it fail, while other calls go through.
  connection.OnCall = [](const auto& call) {
    if (call.Sql == "ROLLBACK" || call.Sql.starts_with("SELECT"))
      throw EDatabaseError(Concat("no ", call.Sql));
  };
  TShop shop;
  shop.Configure(shop.Manager, connection);
  // SQL Server allows OFFSET only after ORDER BY, so the limit brings an order by Id that the
  // criteria did not ask for.
  shop.Builder.SetSQLDialect(dSQLServer);
  TObjectList tags;
  const TLog log(lkTrace);
  const auto error = Caught<ELedraExecutor>([&] { shop.Manager.Load<TTag>(tags, TOPCriteria().Limit(1)); });
  EXPECT_THAT(error.Message(),
              testing::ContainsRegex("FROM Tag ORDER BY Id OFFSET.*\nRollback failed: no ROLLBACK"));
  EXPECT_THAT(log.Lines, ElementsAre("Load: begin (list criteria TTag)", HasSubstr("The query failed")));
  // Even a failed rollback must end the transaction for the manager, or later work would join a
  // dead one.
  EXPECT_FALSE(shop.Manager.InTransaction());
}

TEST(ManagerSettings, TheDatabaseLogIsHookedWhileAnyManagerWantsIt) {
  const TDbLogHook earlier = [](const TDbConnection*, TDbEventType, std::string_view) {};
  SetGlobalDbLogHook(earlier);
  const TLog log(lkSQL);
  {
    TOPManager first;
    TOPManager second;
    first.SetOptions({omoHookDBLog});
    second.SetOptions({omoHookDBLog});
    // Both managers want the log, so this event gives two lines. After the first one lets go, the
    // next event gives one.
    GlobalDbLogHook()(nullptr, detExecute, "a");
    first.SetOptions({});
    GlobalDbLogHook()(nullptr, detCommit, "b");
  }
  EXPECT_THAT(log.Lines, ElementsAre("[DB] ((nil)) (detExecute): a", "[DB] ((nil)) (detExecute): a",
                                     "[DB] ((nil)) (detCommit): b"));
  // Once both managers are destroyed, the hook that was set before them must be in place again.
  EXPECT_EQ(SetGlobalDbLogHook(nullptr), earlier);

  // The shared manager has to unhook itself while the program exits.
  const auto exitHooked = [] {
    OPManager().SetOptions({omoHookDBLog});
    // Runs the destructors of static objects, so a crash while unhooking would change the exit
    // code.
    std::exit(0);
  };
  // In this style the child process starts the test program anew, so its shared manager does not
  // depend on earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitHooked(), testing::ExitedWithCode(0), "");
}

TEST(ManagerSettings, FallsBackWhenWhatItBorrowedIsGone) {
  TOPManager manager;
  EXPECT_RAISES(manager.GetDefaultConnection(), "TOPManager.GetDefaultConnection: No connection is marked");
  manager.Connections().Add().SetIsDefault(true);
  {
    test::TScriptedConnection connection;
    TOPSchemaMigrator migrator;
    TOPConnection& second = manager.Connections().Add();
    // The manager merely borrows the connection and the migrator. Both are destroyed at the end of
    // the block while the manager lives on, so it must notice that they are gone.
    second.SetSingleConnection(&connection);
    second.SetIsDefault(true);
    manager.SetSchemaMigrator(&migrator);
    manager.SetMigrationTableName("versions");
    EXPECT_EQ(&manager.GetDefaultConnection(), &connection);
    EXPECT_EQ(migrator.MigrationTableName, "versions");
  }
  EXPECT_RAISES(manager.GetDefaultConnection(), "has no connection");
  // The table name was kept in the migrator, so it reads as empty once that is gone.
  EXPECT_EQ(manager.MigrationTableName(), "");
}

}  // namespace
}  // namespace ledra::managertest
