/*
 * Checks JSON mappings, which change how registered classes are stored: their tables, columns,
 * keys, indexes, relations and many-to-many links. An entry may arrive before or after its class
 * is registered, and the result has to be the same, so the tests compare the mapping that each
 * order saves. The rest covers classes that the mapping registers itself, faulty documents and
 * what they leave behind. Most tests use a TWorld of their own; the last one works on the shared
 * registry and has to clear it.
 */
#include <ledra/mapping/json.h>

#include <kiv/core/files.h>
#include <kiv/json/json.h>
#include <kiv/test/tempfolder.h>
#include <ledra/relations.h>

#include "support.h"

namespace ledra {
namespace library {
namespace {

// Id and MentorId are two properties over the same member, which is enough here because only the
// mapping is looked at. The relation makes the class its own parent.
struct TAuthor : TReflect<TAuthor> {
  static void Describe(TType<TAuthor>& t) {
    t.Property("Id", &TAuthor::Id);
    t.Property("Name", &TAuthor::Name);
    t.Property("MentorId", &TAuthor::Id, OPRelation("TAuthor"));
  }
  int Id = 0;
  std::string Name;
};

// The index and the relation come from attributes, so a mapping that renames columns has to carry
// the new names into both.
struct TBook : TReflect<TBook> {
  static void Describe(TType<TBook>& t) {
    t.Attributes(OPIndex("AuthorId, Title", "ix_book"));
    t.Property("Id", &TBook::Id);
    t.Property("Title", &TBook::Title);
    t.Property("Draft", &TBook::Title);
    t.Property("AuthorId", &TBook::Id, OPRelation("TAuthor", "fk_author"));
  }
  int Id = 0;
  std::string Title;
};

struct TGenre : TReflect<TGenre> {
  static void Describe(TType<TGenre>& t) { t.Property("Code", &TGenre::Code); }
  std::string Code;
};

}  // namespace
}  // namespace library

namespace {

using namespace library;

// Names come in several forms on purpose: with a unit, in lower case, and an option in capitals.
// The column of AuthorId becomes "Title" while the property Title moves to "name", so a lookup
// that mixed up properties and columns would hit the wrong one. "Absent" exists in no class, which
// is allowed as long as it is skipped.
constexpr std::string_view Document = R"({"version": 1, "classes": {
  "TBook": {"table": "books", "pkConstraint": "pk_books",
    "fields": {"AuthorId": {"column": "Title", "default": 1.0},
               "Title": {"column": "name", "maxSize": 80, "default": "é"},
               "Draft": {"skip": true}, "Absent": {"skip": true}},
    "relations": [{"parent": "ledra.library.TGenre", "foreignKey": "Title", "dbCascade": true}]},
  "tgenre": {"fields": {"Code": {"options": ["FOINKEY", "foInSelect"], "sequence": "s", "default": true}},
    "indexes": [{"name": "ix_genre", "fields": ["code"]}]}},
  "manyToMany": [{"classA": "TGenre", "classB": "TAuthor", "junctionTable": "writes",
                  "foreignKeyA": "g", "foreignKeyB": "a", "listPropertyA": "Authors"}]})";

// Private registries with a mapping on them.
struct TWorld {
  // The links find their classes through the same registry as the mapping, so all three parts must
  // be joined before anything is loaded or registered.
  TWorld() {
    Links.SetRegistry(&Registry);
    Mapping.SetRegistry(&Registry);
    Mapping.SetM2MRegistry(&Links);
  }

  template <class T>
  TPersisterDef& Register() {
    return Registry.RegisterPersister<T, TAttributePersister>();
  }

  // Without a persister class, entries for classes that are not registered yet wait until code
  // registers them. With one, the load registers those classes itself.
  void Load(std::string_view text, TOPPersisterClass persisterClass = nullptr) {
    TViewStream stream(text);
    Mapping.LoadFromStream(stream, persisterClass);
  }

  std::string Saved() const {
    TStringStream stream;
    Mapping.SaveToStream(stream);
    return stream.Text();
  }

  // Members are destroyed in reverse order, so the mapping goes first, while the registries that
  // it is attached to still exist.
  TOPRegistry Registry;
  TOPManyToManyRegistry Links;
  TOPJSONMapping Mapping;
};

TEST(Mapping, GivesTheSameResultBeforeAndAfterTheClasses) {
  TWorld before;
  before.Load(Document);
  before.Register<TAuthor>();
  before.Register<TBook>();
  before.Register<TGenre>();
  const std::string saved = before.Saved();

  const TJsonValue root = *ParseJson(saved);
  const auto at = [&](std::string_view pointer) { return JsonText(root.at_pointer(pointer)); };
  // The attribute says "AuthorId, Title". After the renaming these two are the columns Title and
  // name, in that order.
  EXPECT_EQ(at("/classes/TBook/indexes"), R"([{"name":"ix_book","fields":["Title","name"]}])");
  // The first relation comes from the attribute and follows AuthorId to its new column. The second
  // comes from the document, where "Title" means the property, so its foreign key is "name".
  EXPECT_EQ(
      at("/classes/TBook/relations"),
      R"([{"parent":"TAuthor","foreignKey":"Title","constraint":"fk_author","dbCascade":false,"listProperty":""},)"
      R"({"parent":"TGenre","foreignKey":"name","constraint":"","dbCascade":true,"listProperty":""}])");
  EXPECT_EQ(
      at("/classes/TGenre/fields"),
      R"({"Code":{"column":"Code","options":["foInKey","foInSelect"],"sequence":"s","minSize":0,"maxSize":0,"default":true}})");
  EXPECT_EQ(at("/manyToMany/0/junctionTable"), R"("writes")");
  EXPECT_EQ(ColumnsOf(*before.Registry.FindPersister<TBook>()->FieldMap()), "Id* name Title");

  TWorld after;
  after.Register<TAuthor>();
  after.Register<TBook>();
  // This entry is still waiting when TGenre is registered, and the full document then meets three
  // classes that are already there. Two loads have to add up to the same result as one.
  after.Load(R"({"classes": {"TGenre": {"fields": {"Code": {"options": ["foInKey"]}}}}})");
  after.Register<TGenre>();
  after.Load(Document);
  EXPECT_EQ(after.Saved(), saved);
}

TEST(Mapping, RegistersItsClassesUntilCodeDoes) {
  // Makes the classes known by name, which the second world needs in order to register them from
  // the text alone.
  RegisterClass<TAuthor>();
  RegisterClass<TBook>();
  TWorld first;
  first.Register<TAuthor>().FieldMap()->FindByFieldName("Name")->DefaultValue = TCurrency::Parse("2");
  first.Register<TBook>();
  first.Links.RegisterManyToMany<TAuthor, TBook>("likes", "a", "b", true, "Liked");
  first.Load(R"({"classes": {"TAuthor": {"fields": {"MentorId": {"column": "mentor"}}}}})");

  TWorld second;
  second.Load(first.Saved(), PersisterClassOf<TAttributePersister>());
  EXPECT_EQ(second.Saved(), first.Saved());

  EXPECT_TRUE(second.Registry.FindPersister<TAuthor>()->FromMapping);
  // Registering in code a class that came from the mapping replaces its definition instead of
  // raising. The counts below stay at two, so neither the old definition nor its relations remain
  // beside the new, and the column "mentor" from the mapping still applies.
  const TPersisterDef& def = second.Register<TAuthor>();
  EXPECT_EQ(second.Registry.FindPersister<TAuthor>(), &def);
  EXPECT_EQ(second.Registry.PersisterCount(), 2U);
  EXPECT_EQ(second.Registry.RelationRegistry().FindParentRelation(ClassOf<TAuthor>())->ForeignKey, "mentor");
  EXPECT_EQ(second.Registry.RelationRegistry().RelationCount(), 2U);
}

TEST(Mapping, ReplacesKeysAndTurnsLinksRound) {
  TWorld world;
  const TPersisterDef& author = world.Register<TAuthor>();
  world.Register<TBook>();
  const TOPManyToManyDef& link =
      world.Links.RegisterManyToMany<TAuthor, TBook>("likes", "a", "b", true, "Liked");
  world.Load(R"({"classes": {"TAuthor": {"fields": {"Name": {"options": ["foInKey"]}}}},
    "manyToMany": [{"classA": "TBook", "classB": "TAuthor", "junctionTable": "t", "foreignKeyA": "b", "foreignKeyB": "a"}]})");
  // A key in the mapping replaces the one from the class and does not add to it, so Id has lost
  // its mark.
  EXPECT_EQ(ColumnsOf(*author.FieldMap()), "Id Name* MentorId");
  // The document names the two classes the other way round. The existing link is changed in place,
  // so the reference stays good, and "Liked" moves with TAuthor from side A to side B. The cascade
  // is not mentioned and keeps its value.
  EXPECT_EQ(link.ClassA->Name() + " " + link.ListPropertyB, "TBook Liked");
  EXPECT_TRUE(link.DBCascade);
}

TEST(Mapping, AFaultyLinkUndoesTheRegistrationThatMetIt) {
  TWorld world;
  world.Load(R"({"classes": {"TAuthor": {"relations": [{"parent": "TBook", "foreignKey": "Id"}]}},
    "manyToMany": [{"classA": "TBook", "classB": "TAuthor"}]})");
  world.Register<TAuthor>();
  // The faulty link can be examined only when both of its classes are known, so the error comes
  // from the second registration and not from the load.
  EXPECT_TRUE(Raises<ELedraMapping>(
      "Missing key \"junctionTable\" in the many-to-many link of \"TBook\" and \"TAuthor\"",
      [&] { world.Register<TBook>(); }));
  EXPECT_EQ(world.Registry.PersisterCount(), 1U);
  // What is left is the relation of TAuthor to itself. Those between TAuthor and TBook, in either
  // direction, must go with the failed registration.
  EXPECT_EQ(world.Registry.RelationRegistry().RelationCount(), 1U);
}

TEST(Mapping, SaysWhatIsWrongAndWhere) {
  const auto author = [](std::string_view entry) {
    return Concat(R"({"classes": {"TAuthor": )", entry, "}}");
  };
  const auto name = [&](std::string_view field) {
    return author(Concat(R"({"fields": {"Name": )", field, "}}"));
  };
  // 1.0 is refused although it equals 1, as the version must be written as an integer. 4294967297
  // is 2^32 + 1, which would pass for version 1 if it were cut to 32 bits.
  const std::pair<std::string, const char*> cases[] = {
      {std::string(100'000, '['), "TOPJSONMapping.LoadFromStream: Invalid JSON in mapping"},
      {"[]", "A mapping must be a JSON object"},
      {R"({"version": 2})", "Unsupported mapping version: 2"},
      {R"({"version": 1.0})",
       R"(TOPJSONMapping.Load: The value of "version" in the mapping must be a JSON integer)"},
      {R"({"version": 4294967297})", "must be a JSON integer"},
      {R"({"Classes": {}})", R"(Unknown key "Classes" in the mapping)"},
      {R"({"classes": {"TGone": {}}})", R"(Class "TGone" of the mapping is not registered)"},
      {author("1"), R"("TAuthor" in classes must be a JSON object)"},
      {author(R"({"fields": {"Gone": {}}})"), R"(Class "TAuthor" has no mapped property "Gone")"},
      {name(R"({"colum": "x"})"), R"(Unknown key "colum" in field "Name" of class "TAuthor")"},
      {name(R"({"options": ["foGone"]})"), R"(Unknown field option "foGone")"},
      {name(R"({"default": []})"), R"(The value of "default" in field "Name")"},
      {author(R"({"indexes": [{"name": "ix"}]})"),
       R"(Missing key "fields" in index "ix" of class "TAuthor")"},
      {author(R"({"indexes": [{"name": "ix", "fields": ["Gone"]}]})"),
       R"(Unknown field "Gone" in index "ix")"},
      {author(R"({"relations": [{"parent": "TGone"}]})"),
       R"(Parent class "TGone" of a relation of class "TAuthor")"},
      {R"({"manyToMany": [{"classA": "TAuthor", "classB": "TGone"}]})",
       R"(Class "TGone" of a many-to-many link)"},
  };
  for (const auto& row : cases) {
    // A new world for each row, so what one faulty document did cannot change the outcome of the
    // next.
    TWorld world;
    world.Register<TAuthor>();
    EXPECT_TRUE(Raises<ELedraMapping>(row.second,
                                      [&] { world.Load(row.first, PersisterClassOf<TRTTIPersister>()); }));
    // A load that failed must not stay attached to the registry, or it would act on classes
    // registered later.
    EXPECT_EQ(world.Registry.Listener, nullptr);
  }
}

TEST(Mapping, ADefaultMappingIsAStartForTheSharedOne) {
  const test::TTempFolder folder;
  const std::string path = folder.PathOf("mapping.json");
  SaveDefaultMapping(path, {ClassOf<TGenre>()}, PersisterClassOf<TRTTIPersister>());
  const std::string text = ReadFile(path);
  EXPECT_THROW(SaveDefaultMapping(path, {ClassOf<TObject>()}, PersisterClassOf<TRTTIPersister>()),
               ELedraRegistry);
  // The failed call names the same path, and the mapping already there must survive it. The text
  // therefore has to be complete before the file is touched.
  EXPECT_EQ(ReadFile(path), text);

  LoadMapping(path);
  EXPECT_EQ(ColumnsOf(*OPRegistry().RegisterPersister<TGenre, TRTTIPersister>().FieldMap()), "Code*");
  SaveMapping(path);
  EXPECT_EQ(ReadFile(path), text);
  // The registry used here is shared by the whole program, so the mapping is detached and the
  // instance dropped before other tests run.
  ClearMapping();
  EXPECT_EQ(OPRegistry().Listener, nullptr);
  TOPRegistry::ClearInstance();
}

}  // namespace
}  // namespace ledra
