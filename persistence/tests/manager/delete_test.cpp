/*
 * Deletes objects through the manager and compares what is left in the tables: whole trees, a long
 * chain, soft deletes, stale rows and links in another database. Tests with TManagerOnEngine run
 * once per engine, those with TManagerTest once. Several of them change rows or mappings directly,
 * to reach states that the manager's own calls would not produce. Counts are joined as text, so
 * "11" means one row in each of two tables.
 */
#include <kiv/db/query.h>

#include "manager/shop.h"

namespace ledra::managertest {
namespace {

TEST_P(TManagerOnEngine, DeletingAGraphLeavesNoOrphansAndSparesBystanders) {
  TTag& tag = Tag("t");
  const auto addTree = [&]() -> TFolder& {
    TFolder& root = Folder();
    // Makes four folders: the root, a child, and a second child with a grandchild. The second
    // child is not in the list, so it stays without a document or tags, which covers a cascade
    // through a bare folder.
    for (TFolder* folder : {&root, &Folder(&root), &Folder(&Folder(&root))}) {
      TDoc& doc = Doc(*folder);
      Stored<TLeaf>([&](TLeaf& leaf) { leaf.DocId = doc.Id; });
      Manager.AddAssociation(*folder, tag);
      Manager.AddAssociation(doc, tag);
    }
    return root;
  };
  const auto dump = [&] {
    std::string text;
    for (const char* table : {"Tag", "Folder", "Doc", "Leaf", "FolderTag", "DocTag"})
      text += Rows(Concat("SELECT * FROM ", table, " ORDER BY 1, 2")) + "\n\n";
    return text;
  };
  // This first tree is the bystander; it shares the tag with the trees that are deleted later.
  addTree();
  const std::string bystanders = dump();

  // The root has no parent, is its own, or has one of its grandchildren.
  for (const int parent : {-1, 0, 3}) {
    TFolder& root = addTree();
    // With consecutive Ids, adding 0 makes the root its own parent and adding 3 makes the
    // grandchild its parent, which closes a cycle.
    if (parent >= 0)
      Db.ExecuteDirect(Format("UPDATE Folder SET ParentId = Id + %d WHERE Id = %d", parent, root.Id));
    Manager.Delete(root);
    EXPECT_EQ(root.State, opsDeleted);
    EXPECT_EQ(dump(), bystanders) << parent;
  }
}

// The depth is a matter of the manager's stack, so one engine is enough for the full length.
TEST_P(TManagerOnEngine, DeletesALongChain) {
  const int depth = GetParam() == TEngine::SQLite ? 100'000 : 200;
  TFolder& root = Folder();
  Manager.BeginTransaction();
  // The rows are inserted past the manager, and registering the connection puts them all into its
  // one transaction.
  Manager.RegisterConnectionForTransaction(Db);
  TDbQuery insert(Db, "INSERT INTO Folder (Id, ParentId) VALUES (:id, :parent)");
  // Starts at 2 because the root has Id 1; each row names the one before it as its parent.
  for (int id = 2; id <= depth; ++id) {
    insert.Params()[0].SetAsInteger(id);
    insert.Params()[1].SetAsInteger(id - 1);
    insert.ExecSQL();
  }
  Manager.Commit();
  Manager.Delete(root);
  EXPECT_EQ(Count("Folder"), "0");
}

TEST_P(TManagerOnEngine, ASoftDeleteMarksTheRowAndItsChildren) {
  TPost& post = Post("a");
  TPost& other = Post("b");
  for (TPost* parent : {&post, &other}) Stored<TReply>([&](TReply& reply) { reply.PostId = parent->Id; });

  Manager.BeginTransaction();
  Manager.Delete(post);
  Manager.Rollback();
  // A rollback has to restore the object in memory too, not just the row.
  EXPECT_EQ(std::tuple(post.DeletedAt.HasValue(), post.State), std::tuple(false, opsClean));

  Manager.Delete(post);
  EXPECT_TRUE(post.DeletedAt.HasValue());
  EXPECT_FALSE(Manager.TryLoad(post));
  TObjectListOf<TReply> replies;
  Manager.Load<TReply>(replies);
  ASSERT_EQ(replies.Count(), 1u);
  EXPECT_EQ(replies[0].PostId, other.Id);
  // All four rows are still there, two in each table; the deleted ones are merely marked.
  EXPECT_EQ(Count("Post") + Count("Reply"), "22");

  Manager.DeleteChecks = {dckRowsAffected};
  // The post is already marked, so this check finds no live row to delete.
  EXPECT_RAISES(Manager.Delete(post), "no row to delete");
}

TEST_F(TManagerTest, AStaleDeleteKeepsTheChildren) {
  TFolder& folder = Folder();
  Doc(folder);
  Execute({"UPDATE Folder SET Revision = 2"});
  EXPECT_THAT(Caught<ELedraConcurrencyConflict>([&] { Manager.Delete(folder); }).Message(),
              HasSubstr("by someone else"));
  EXPECT_EQ(folder.State, opsClean);

  // Without the check of affected rows, the stale delete passes quietly: the object counts as
  // deleted, yet the folder and its document both stay.
  Manager.DeleteChecks = {dckVersion};
  Manager.Delete(folder);
  EXPECT_EQ(folder.State, opsDeleted);
  EXPECT_EQ(Count("Folder") + Count("Doc"), "11");
}

TEST_F(TManagerTest, RefusesCascadesThatWouldHitTheWrongRows) {
  TFolder& folder = Folder();
  TDoc& doc = Doc(folder);
  TOPFieldMap& secondKey = *Registry.FindPersister<TDoc>()->FieldMap()->FindByFieldName("FolderId");
  const TOPFieldOptions options = secondKey.Options();
  // Makes FolderId a second key column, which is refused both for the document itself and for a
  // cascade that reaches it.
  secondKey.AddOptions({foInKey});
  EXPECT_RAISES(Manager.Delete(doc), "from class \"TDoc\", whose key has several columns");
  EXPECT_RAISES(Manager.Delete(folder), "from class \"TDoc\", whose key has several columns");

  secondKey.SetOptions(options);
  // Folders lead to documents and those to leaves, so a relation from leaves to folders closes a
  // circle of classes.
  Registry.RelationRegistry().RegisterRelationship<TLeaf, TFolder>("Revision");
  EXPECT_RAISES(Manager.Delete(folder), "below class \"TFolder\" lead back");
  EXPECT_EQ(Count("Doc"), "1");
}

TEST_F(TManagerTest, RemovesLinksInAnotherDatabaseAndBothEndsOfASelfLink) {
  const TDatabase second(TEngine::SQLite);
  second.Execute({"CREATE TABLE DocTag (TagId, DocId)", "INSERT INTO DocTag VALUES (1, 1), (1, 2)"});
  TRoute route(ClassOf<TTag>(), second.Db);
  Manager.ConnectionResolver = &route;

  // Registration refuses a self-link, but a definition can be made into one.
  Links.FindDef(ClassOf<TFolder>(), ClassOf<TTag>())->ClassB = ClassOf<TFolder>();
  Execute({"DROP TABLE FolderTag", "CREATE TABLE FolderTag (FolderId, TagId)",
           "INSERT INTO FolderTag VALUES (1, 2), (2, 1), (2, 2)"});

  TFolder& folder = Folder();
  Doc(folder);
  Doc(Folder());
  Manager.Delete(folder);
  // Folder 1 holds document 1, so only the link of document 2 remains here. In FolderTag both
  // columns now mean folders, so (1, 2) and (2, 1) go and (2, 2) stays.
  EXPECT_EQ(second.Rows("SELECT * FROM DocTag"), "1|2");
  EXPECT_EQ(Rows("SELECT * FROM FolderTag"), "2|2");
}

}  // namespace
}  // namespace ledra::managertest
