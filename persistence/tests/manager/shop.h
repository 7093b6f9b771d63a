// The classes that the manager's tests store, and a manager on an empty database.

#pragma once

#include <ledra/linq.h>
#include <ledra/nullable.h>
#include <ledra/persister/extrtti.h>
#include <ledra/proxy.h>

#include "sql/fixtures.h"

namespace ledra::managertest {

using namespace sqltest;

// Accepts any exception derived from ELedra whose message contains the text. A comma in the
// statement must stand inside parentheses, or the preprocessor splits the argument there.
#define EXPECT_RAISES(statement, text) \
  EXPECT_THAT(Caught<ELedra>([&] { statement; }).Message(), HasSubstr(text))

// Gives the stored classes a key that the database numbers and a state that the manager reads and
// sets through the interface. A fresh object is opsNew, so its first Save inserts it.
class TEntity : public TReflect<TEntity, TPersistent>, public IOPPersistenceState {
 public:
  static void Describe(TType<TEntity>& t) {
    t.Property("Id", &TEntity::Id, OPFieldOptions{foInKey, foAutoInc});
  }
  TObjectPersistenceState GetPersistenceState() const override { return State; }
  void SetPersistenceState(TObjectPersistenceState state) override { State = state; }

  int32_t Id = 0;
  TObjectPersistenceState State = opsNew;
};

class TTag : public TReflect<TTag, TEntity> {
 public:
  // Tests use the unique caption to provoke clashes, so each stored tag needs a caption of its
  // own.
  static void Describe(TType<TTag>& t) { t.Property("Caption", &TTag::Caption, OPSize(20), OPUnique()); }
  std::string Caption;
};

// Versioned, audited and soft-deleted; its replies are too.
class TPost : public TReflect<TPost, TEntity> {
 public:
  static void Describe(TType<TPost>& t) {
    t.Attributes(OPPersistKind(pkBoth), OPVisibility{vcPublished, vcPrivate});
    t.Property("Title", &TPost::Title, OPSize(40), OPUnique());
    t.Property("Score", &TPost::Score);
    t.Property("Due", &TPost::Due);
    t.Property("Revision", &TPost::Revision, OPFieldOptions{foVersion});
    t.Property("CreatedAt", &TPost::CreatedAt, OPFieldOptions{foCreatedAt});
    t.Property("CreatedBy", &TPost::CreatedBy, OPFieldOptions{foCreatedBy});
    // The column is NULL while HasChangedBy is false, as after an insert. This audit column is
    // text while CreatedBy is an integer, so a user such as "rival" fits here but not there.
    t.Property("ChangedBy", &TPost::ChangedBy, OPFieldOptions{foUpdatedBy}, OPSize(20))
        .Stored(&TPost::HasChangedBy);
    t.Field("DeletedAt", &TPost::DeletedAt, OPFieldOptions{foSoftDelete});
  }

  std::string Title;
  int32_t Score = 0;
  TDate Due = EncodeDate(2024, 5, 1);
  int32_t Revision = 0;
  TDateTime CreatedAt;
  int32_t CreatedBy = 0;
  std::string ChangedBy;
  bool HasChangedBy = false;
  TNullable<TDateTime> DeletedAt;
};

class TReply : public TReflect<TReply, TEntity> {
 public:
  static void Describe(TType<TReply>& t) {
    t.Property("PostId", &TReply::PostId, OPRelation("TPost"));
    // Marks a deletion with a flag, where TPost stores a nullable time.
    t.Property("Gone", &TReply::Gone, OPFieldOptions{foSoftDelete});
    // A text version holds a GUID of 36 characters, replaced at each update, instead of a counter.
    t.Property("Stamp", &TReply::Stamp, OPFieldOptions{foVersion}, OPSize(36));
  }
  int32_t PostId = 0;
  bool Gone = false;
  std::string Stamp;
};

// Folders hold folders and documents, and documents leaves. Folders and documents have tags.
class TFolder : public TReflect<TFolder, TEntity> {
 public:
  static void Describe(TType<TFolder>& t) {
    t.Attributes(OPIndex("ParentId", "ix_folder_parent"));
    // ParentId is written just when HasParent is true. A root folder thus stores NULL rather than
    // 0, which no folder has as its key.
    t.Property("ParentId", &TFolder::ParentId, OPRelation("TFolder")).Stored(&TFolder::HasParent);
    t.Property("Revision", &TFolder::Revision, OPFieldOptions{foVersion});
    t.Property("DocList", &TFolder::DocList, OPSkip());
    t.Property("TagList", &TFolder::TagList, OPSkip());
    t.Field("FDocList", &TFolder::DocList);
    t.Field("FTagList", &TFolder::TagList);
    t.Field("Docs", &TFolder::Docs);
    t.Field("Tags", &TFolder::Tags);
  }
  int32_t ParentId = 0;
  bool HasParent = false;
  int32_t Revision = 0;
  TObjectList DocList;
  TObjectListOf<TTag> TagList;
  // The proxies get the addresses of the lists above. Members are destroyed in reverse order, so
  // the lists must be declared first to outlive them.
  TOPLazy<TObjectList> Docs{&DocList};
  TOPLazy<TObjectListOf<TTag>> Tags{&TagList};
};

class TDoc : public TReflect<TDoc, TEntity> {
 public:
  static void Describe(TType<TDoc>& t) {
    t.Attributes(OPIndex("FolderId", "ix_doc_folder"));
    t.Property("FolderId", &TDoc::FolderId, OPRelation("TFolder")).Stored(&TDoc::HasFolder);
    t.Field("Folder", &TDoc::Folder);
  }
  int32_t FolderId = 0;
  // True from the start, unlike HasParent in TFolder: a document without a folder must set it to
  // false to store NULL.
  bool HasFolder = true;
  TFolder OwnFolder;
  TOPLazy<TFolder> Folder{&OwnFolder};
};

class TLeaf : public TReflect<TLeaf, TEntity> {
 public:
  static void Describe(TType<TLeaf>& t) { t.Property("DocId", &TLeaf::DocId, OPRelation("TDoc")); }
  int32_t DocId = 0;
};

// Values that the engines would change on their way, if they were let.
class TNote : public TReflect<TNote, TEntity> {
 public:
  static void Describe(TType<TNote>& t) {
    t.Property("Name", &TNote::Name, OPSize(10));
    t.Property("Code", &TNote::Code, OPSize(5, 5));
    t.Property("Ratio", &TNote::Ratio);
    t.Property("Letter", &TNote::Letter);  // CHAR(1).
    t.Property("Memo", &TNote::Memo);      // VARCHAR(255).
    t.Property("Amount", &TNote::Amount, OPSize(10, 2));
    t.Property("Price", &TNote::Price, OPSize(6, 2));
    t.Property("Rank", &TNote::Rank, OPSize(100));       // SMALLINT.
    t.Property("Tally", &TNote::Tally, OPSize(100000));  // INT.
  }
  std::string Name;
  std::string Code;
  double Ratio = 0;
  char Letter = 0;
  std::string Memo;
  double Amount = 0;
  TCurrency Price;
  int32_t Rank = 0;
  uint32_t Tally = 0;
};

// Collects the lines of one kind, without their prefixes.
class TLog {
 public:
  // Takes over the one global logger, so two logs at a time would displace each other. The handler
  // holds `this`, so the object must stay where it is.
  explicit TLog(TLogKind kind) {
    OPLogger().LogKinds = {kind};
    OPLogger().OnLog = [this](const TObject*, TLogKind, const std::string& line) {
      // The prefix ends at the first ")) ", and the 3 skips those characters. A line reading
      // "...)) Save failed" is kept as "Save failed".
      Lines.push_back(line.substr(line.find(")) ") + 3));
    };
  }
  ~TLog() { OPLogger().OnLog = nullptr; }

  std::vector<std::string> Lines;
};

struct TShop {
  TShop() {
    // The classes are registered before the links that name them. The link names and columns must
    // match the junction tables that TShopDatabase creates.
    Links.SetRegistry(&Registry);
    Register<TTag, TPost, TReply, TFolder, TDoc, TLeaf, TNote>();
    Links.RegisterManyToMany<TFolder, TTag>("FolderTag", "FolderId", "TagId");
    Links.RegisterManyToMany<TTag, TDoc>("DocTag", "TagId", "DocId");
  }

  template <class... T>
  void Register() {
    (Registry.RegisterPersister<T, TAttributePersister>(), ...);
  }

  // Managers configured here share the registries and the builder, so a second one maps the
  // classes in the same way. The connection is passed by address and must stay alive while the
  // manager uses it.
  void Configure(TOPManager& manager, TDbConnection& connection) {
    manager.SetRegistry(&Registry);
    manager.SetRelationRegistry(&Registry.RelationRegistry());
    manager.SetM2MRegistry(&Links);
    manager.SetSQLBuilder(&Builder);
    // The number that tests find in CreatedBy unless they set another user.
    manager.AuditInfo.SetNumericalID(7);
    TOPConnection& def = manager.Connections().Add();
    def.SetSingleConnection(&connection);
    def.SetIsDefault(true);
  }

  // Saves a new object, once `fill` has seen it.
  template <class T>
  T& Stored(const std::function<void(T&)>& fill = [](T&) {}) {
    // Objects takes ownership before the save, so the reference stays valid and the object
    // survives even a save that throws. Positions in Objects follow the order of the calls.
    auto& object = static_cast<T&>(Objects.Add(std::make_unique<T>()));
    fill(object);
    Manager.Save(object);
    return object;
  }
  TPost& Post(const std::string& title) {
    return Stored<TPost>([&](TPost& post) { post.Title = title; });
  }
  TTag& Tag(const std::string& caption) {
    return Stored<TTag>([&](TTag& tag) { tag.Caption = caption; });
  }
  TDoc& Doc(const TFolder& folder) {
    // Reads the folder's key, so the folder must have been saved first.
    return Stored<TDoc>([&](TDoc& doc) { doc.FolderId = folder.Id; });
  }
  TFolder& Folder(const TFolder* parent = nullptr) {
    return Stored<TFolder>([&](TFolder& folder) {
      folder.HasParent = parent != nullptr;
      if (parent != nullptr) folder.ParentId = parent->Id;
    });
  }

  // Members are destroyed from the last to the first: the objects go before the manager, and the
  // manager before the builder and registries that it points to.
  TOPRegistry Registry;
  TOPManyToManyRegistry Links;
  TOPSQLBuilder Builder;
  TOPManager Manager;
  TObjectList Objects;
};

// TDatabase is the first base, so its connection is built before the manager that uses it and is
// destroyed after it.
struct TShopDatabase : TDatabase, TShop {
  explicit TShopDatabase(TEngine engine) : TDatabase(engine) {
    // The dialect must be set before CreateSchema has the builder write its statements.
    Builder.SetSQLDialect(Dialect());
    Configure(Manager, Db);
    // Generated junction tables have no foreign keys unless the database is to cascade.
    Manager.CreateSchema(Db, {}, WholeSchema - TSchemaCreateOptions{scoJunctionTables});
    // Replaces @ by the owner: "Folder" gives the table FolderTag with FolderId and TagId, and
    // foreign keys to Folder and Tag. CreateSchema ran first because the referenced tables must
    // exist.
    for (const char* owner : {"Folder", "Doc"}) {
      Db.ExecuteDirect(
          ReplaceAll("CREATE TABLE @Tag (@Id INTEGER, TagId INTEGER, FOREIGN KEY (@Id) REFERENCES @ (Id), "
                     "FOREIGN KEY (TagId) REFERENCES Tag (Id))",
                     "@", owner));
    }
  }

  // The argument is whatever follows FROM, so it can carry a WHERE clause. The result is text, to
  // be compared with "0" and not 0.
  std::string Count(const std::string& rows) const { return Rows("SELECT COUNT(*) FROM " + rows); }
};

// For what each engine has to show, and for what is the same on all.
class TManagerOnEngine : public testing::TestWithParam<TEngine>, protected TShopDatabase {
 protected:
  TManagerOnEngine() : TShopDatabase(GetParam()) {}
};

class TManagerTest : public testing::Test, protected TShopDatabase {
 protected:
  TManagerTest() : TShopDatabase(TEngine::SQLite) {}
};

// Sends one class to a connection of its own.
struct TRoute final : IOPConnectionResolver {
  TRoute(TClass type, TDbConnection& connection) : Type(type), Connection(connection) {}
  // Null means no connection of its own, and the manager falls back on its default. The class must
  // match exactly, so a descendant is not routed.
  TDbConnection* ResolveConnection(TClass type) override { return type == Type ? &Connection : nullptr; }

  TClass Type;
  // A reference, so the connection must outlive the route.
  TDbConnection& Connection;
};

}  // namespace ledra::managertest
