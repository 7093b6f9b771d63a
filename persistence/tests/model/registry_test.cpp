/*
 * Checks how classes are registered for storage: the rules of a field list, the tables and keys
 * derived from a class, relations and links between classes, list manipulators, factories, and the
 * attributes that steer a mapping. Small classes made from templates and lambdas stand in for real
 * ones, so each test can choose names, units and faults. Nearly every refusal is followed by a
 * look at counts or contents, because a call that raises must leave its registry as it was.
 */
#include <ledra/listreg.h>
#include <ledra/m2m.h>
#include <ledra/relations.h>

#include "support.h"

namespace ledra {
namespace {

TEST(FieldMap, RefusesOptionsThatDoNotGoTogether) {
  TOPFieldMapList list;
  list.AddField("", "Id");
  // Giving the field its version option a second time is allowed: the rule of one version counts
  // fields, not calls.
  list.AddField("v", "Version", {foVersion}, tkInt64).AddOptions({foVersion});
  list.AddField("d", "Deleted", {foSoftDelete});
  const struct {
    const char* Column;
    const char* Property;
    TOPFieldOptions Options;
    TTypeKind Kind;
    const char* Message;
  } cases[] = {
      {"ID", "X", {}, tkInteger, "TOPFieldMapList.Add: The column \"ID\""},
      {"x", "version", {}, tkInteger, "The property \"version\""},
      {"x", "X", {foRequired, foNullable}, tkInteger, "both foRequired and foNullable"},
      {"x", "X", {foSoftDelete}, tkString, "soft-delete property \"X\""},
      {"x", "X", {foSoftDelete}, tkBoolean, "only one foSoftDelete"},
      {"x", "X", {foVersion}, tkUInt64, "version property \"X\" must"},
      {"x", "X", {foVersion, foInKey}, tkInteger, "part of the key"},
      {"x", "X", {foVersion}, tkString, "only one foVersion"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(
        Raises<EFieldMap>(c.Message, [&] { list.AddField(c.Column, c.Property, c.Options, c.Kind); }));
  }
  // The kind of a property can be set after it was added, and the rules must hold then too.
  // Neither this nor the refused calls above may change the list.
  EXPECT_THROW(list[2].SetPropertyKind(tkString), EFieldMap);
  EXPECT_EQ(ColumnsOf(list), "Id v d");
  EXPECT_EQ(list.AsArray().size(), 3U);
  // Each of the two wildcards, and the escape character "!" itself, gets a "!" in front.
  EXPECT_EQ(LedraEscapeLikeText("50%_off!"), "50!%!_off!!");
}

// A class of any name with two integers, which `Details` describes.
template <auto Details>
struct TSample : TReflect<TSample<Details>> {
  // Each lambda has a type of its own, so each argument makes a separate class, and the lambda
  // decides which of the two members it shows and under what name.
  static void Describe(TType<TSample>& t) { Details(t, &TSample::A, &TSample::B); }
  int A = 0;
  int B = 0;
};

constexpr auto Customer = [](auto& t, auto a, auto) {
  t.Name("TCustomer");
  t.Unit("sales");
  t.Property("Id", a);
};
// Has the same class name as the one above but another unit, so a search by the bare name meets
// two classes.
constexpr auto OtherCustomer = [](auto& t, auto a, auto) {
  t.Name("TCustomer");
  t.Unit("support");
  t.Property("CustomerId", a);
};
// Has two parents, and its own Id is the foreign key to the first. A registration without TShop
// therefore fails at the second relation, after the first has been found valid.
constexpr auto Order = [](auto& t, auto a, auto b) {
  t.Name("TOrder");
  t.Property("Id", a, OPRelation("TCustomer", "fk_customer", true));
  t.Property("ShopId", b, OPRelation("TShop"));
};
constexpr auto Shop = [](auto& t, auto a, auto) {
  t.Name("TShop");
  t.Property("Id", a);
};

// Supplies its key through the interface, so no column of it is marked as the key although it has
// an Id.
struct Ticket : TReflect<Ticket>, IOPPrimaryKey {
  static void Describe(TType<Ticket>& t) { t.Property("Id", &Ticket::Id); }
  TUTF8StringArray GetPrimaryKeyValues(const TObject&) const override { return {}; }
  int Id = 0;
};

struct TKeyless : TReflect<TKeyless> {
  static void Describe(TType<TKeyless>& t) { t.Property("Name", &TKeyless::Name); }
  std::string Name;
};

// The key is the property Id or, failing that, the class name without its first letter plus "Id",
// as in CustomerId. TKeyless has neither, and the error names the KeylessID that was looked for.
TEST(Registry, DerivesTablesAndKeys) {
  TOPRegistry registry;
  const TPersisterDef& customer = registry.RegisterPersister<TSample<Customer>, TRTTIPersister>();
  EXPECT_EQ(customer.GetTableName() + ": " + ColumnsOf(*customer.FieldMap()), "Customer: Id*");
  const TPersisterDef& other = registry.RegisterPersister<TSample<OtherCustomer>, TRTTIPersister>();
  EXPECT_EQ(ColumnsOf(*other.FieldMap()), "CustomerId*");
  const TPersisterDef& ticket = registry.RegisterPersister<Ticket, TRTTIPersister>();
  // The table name drops the first letter of the class name whatever it is, so Ticket gives
  // "icket".
  EXPECT_EQ(ticket.GetTableName() + ": " + ColumnsOf(*ticket.FieldMap()), "icket: Id");
  EXPECT_TRUE(ticket.KeyByInterface);

  EXPECT_TRUE(
      Raises<ELedraRegistry>("KeylessID", [&] { registry.RegisterPersister<TKeyless, TRTTIPersister>(); }));
  EXPECT_TRUE(
      Raises<ELedraRegistry>("already", [&] { registry.RegisterPersister<Ticket, TRTTIPersister>(); }));
  EXPECT_EQ(registry.PersisterCount(), 3U);
  EXPECT_EQ(registry.FindPersister<Ticket>(), &ticket);
  // Without a persister class nothing is derived, so the class that was just refused for its
  // missing key is accepted with an empty field map.
  EXPECT_TRUE(registry.RegisterPersister(ClassOf<TKeyless>(), nullptr).FieldMap()->IsEmpty());

  EXPECT_TRUE(Raises<ELedraRegistry>("More than one", [&] { registry.FindDefByClassName("tcustomer"); }));
  // The unit tells the two classes apart, and case does not matter in either part.
  EXPECT_EQ(registry.FindDefByClassName("Support.TCustomer"), &other);
}

TEST(Registry, AFailedRegistrationLeavesNoDefinitionAndNoRelation) {
  TOPRegistry registry;
  registry.RegisterPersister<TSample<Customer>, TAttributePersister>();
  const auto registerOrder = [&] { registry.RegisterPersister<TSample<Order>, TAttributePersister>(); };
  EXPECT_TRUE(
      Raises<ELedraRegistry>("\"TShop\" must be registered before its child \"TOrder\"", registerOrder));
  EXPECT_EQ(registry.FindDefByClassName("TOrder"), nullptr);
  // The relation to TCustomer was in order, but it must not outlive the registration that failed
  // at TShop. The second attempt below would otherwise find something already there.
  EXPECT_EQ(registry.RelationRegistry().RelationCount(), 0U);

  registry.RegisterPersister<TSample<Shop>, TAttributePersister>();
  registerOrder();
  // A child with several parents gives the relation declared first, here the one to TCustomer.
  const TOPRelationDef& first = *registry.RelationRegistry().FindParentRelation(ClassOf<TSample<Order>>());
  EXPECT_EQ(first.ParentClass->Name() + " " + first.ForeignKey + " " + first.ConstraintName,
            "TCustomer Id fk_customer");
  EXPECT_TRUE(first.DBCascade);
  EXPECT_EQ(registry.RelationRegistry().FindChildRelations(ClassOf<TSample<Shop>>()).size(), 1U);
}

TEST(Registry, ChecksRelationsAndLinks) {
  TOPRegistry registry;
  const TClass a = registry.RegisterPersister<TSample<Customer>, TRTTIPersister>().PersistedClass;
  const TClass b = registry.RegisterPersister<TSample<Shop>, TRTTIPersister>().PersistedClass;
  const TClass stranger = ClassOf<TKeyless>();

  TOPRelationRegistry& relations = registry.RelationRegistry();
  // The foreign key is given as "ID" and still matches the column Id, as case is ignored.
  relations.RegisterRelationship(a, b, "ID");
  EXPECT_TRUE(Raises<ELedraRelation>("\"(nil)\"", [&] { relations.RegisterRelationship(nullptr, b, "Id"); }));
  EXPECT_TRUE(
      Raises<ELedraRelation>("child class", [&] { relations.RegisterRelationship(a, stranger, "Id"); }));
  // The pair is looked up before the column, so the error speaks of the existing relation although
  // "Other" is no column either. The next line turns the pair round and gets as far as the column.
  EXPECT_TRUE(Raises<ELedraRelation>("already", [&] { relations.RegisterRelationship(a, b, "Other"); }));
  EXPECT_TRUE(Raises<ELedraRelation>("no column", [&] { relations.RegisterRelationship(b, a, "Other"); }));

  TOPManyToManyRegistry links;
  links.SetRegistry(&registry);
  const TOPManyToManyDef& link =
      links.RegisterManyToMany<TSample<Customer>, TSample<Shop>>("visits", "c", "s");
  // The link is found whichever class is named first. For the same reason the first row below,
  // with both classes swapped, counts as already linked.
  EXPECT_EQ(links.FindDef(b, a), &link);
  EXPECT_EQ(links.FindDefsForClass(b).size(), 1U);
  const std::tuple<TClass, TClass, const char*, const char*> refused[] = {
      {b, a, "t", "already linked"},    {a, a, "t", "itself"},
      {a, nullptr, "t", "no class B"},  {a, b, "", "no junction"},
      {stranger, b, "t", "Class A of"},
  };
  for (const auto& row : refused) {
    EXPECT_TRUE(Raises<ELedraManyToMany>(std::get<3>(row), [&] {
      links.RegisterManyToMany(std::get<0>(row), std::get<1>(row), std::get<2>(row), "x", "y");
    }));
  }
}

TEST(ListRegistry, FindsTheManipulatorOfTheNearestAncestor) {
  struct TOwnList : TKivList {};
  TOPListRegistry registry;
  registry.RegisterDefaultManipulators();
  EXPECT_EQ(registry.FindManipulator(ClassOf<TStringList>()), nullptr);
  // The new list class has no entry of its own yet, so the search goes up to its ancestor at index
  // 0. Once it is registered it gets index 3, after the three defaults.
  EXPECT_EQ(registry.IndexOfListClass(ClassOf<TOwnList>()), 0U);
  registry.RegisterListClass<TOwnList, TOPObjectListManipulator>();
  EXPECT_EQ(registry.IndexOfListClass(ClassOf<TOwnList>()), 3U);
  // The extra parentheses keep the macro from taking the comma between the template arguments for
  // one of its own.
  EXPECT_THROW((registry.RegisterListClass<TKivList, TOPObjectListManipulator>()), ELedraListReg);

  TObjectListOf<TKeyless> owning;
  OPListRegistry().FindManipulator(ClassOf(owning))->AddItem(owning, std::make_unique<TKeyless>());
  TKivList borrowing;
  borrowing.Add(&owning[0]);
  // Clearing a list that merely borrows its items must not free them. The loop below reads each
  // item afterwards, while `owning` still holds it.
  OPListRegistry().FindManipulator(ClassOf(borrowing))->ClearList(borrowing);
  for (const TKeyless& item : owning) EXPECT_EQ(item.ClassName(), "TKeyless");
}

// The two constructors leave different numbers in Id, so a test can tell from the object which of
// them made it.
struct TMade : TReflect<TMade, Ticket> {
  static std::unique_ptr<TMade> With(int id) {
    auto made = std::make_unique<TMade>();
    made->Id = id;
    return made;
  }
  static void Describe(TType<TMade>& t) {
    t.Constructor("Init", [] { return With(1); });
    t.Constructor("create", [] { return With(2); });
  }
};

struct TMadeChild : TMade {};

TEST(Factory, UsesTheNearestRegistrationThatApplies) {
  TOPClassFactory factory;
  // Gives a factory that marks its objects with a number, which later shows whose registration was
  // used.
  const auto giving = [](int id) {
    return [id](TClass, const TOPFactoryContext*) { return TMade::With(id); };
  };
  const auto idOf = [](const std::unique_ptr<TObject>& object) { return dynamic_cast<Ticket&>(*object).Id; };
  factory.RegisterFactory<Ticket>(giving(10));
  factory.RegisterExactFactory<TMade>(giving(20), &factory);
  // A default is taken only where no registration applies yet. The one for Ticket covers its
  // descendants, so this call changes nothing.
  EXPECT_FALSE(factory.RegisterDefaultFactory(ClassOf<TMadeChild>(), giving(30)));
  // The exact registration for TMade does not reach its child, so the search goes on to Ticket and
  // its 10.
  EXPECT_EQ(idOf(factory.CreateInstance(ClassOf<TMadeChild>())), 10);
  // The second argument has to be the one given at registration. With another pointer the factory
  // stays and still gives 20; with the right one it goes, and Ticket's takes over.
  factory.UnregisterFactory<TMade>(&giving);
  EXPECT_EQ(idOf(factory.CreateInstance(ClassOf<TMade>())), 20);
  factory.UnregisterFactory<TMade>(&factory);
  EXPECT_EQ(idOf(factory.CreateInstance(ClassOf<TMade>())), 10);

  TComponent owner;
  const TOPFactoryContext context{.Owner = &owner};
  EXPECT_EQ(dynamic_cast<TComponent&>(*factory.CreateInstance(ClassOf<TComponent>(), &context)).Owner(),
            &owner);

  TOPRegistry().RegisterPersister<TMade, TExtRTTIPersister>();
  // The object is made by the constructor "create", which gives 2, and not by "Init", although
  // that is declared first. The child class must not be made the same way, or the caller would get
  // a TMade in its place.
  EXPECT_EQ(idOf(OPFactory().CreateInstance(ClassOf<TMade>())), 2);
  EXPECT_EQ(ClassOf(*OPFactory().CreateInstance(ClassOf<TMadeChild>())), ClassOf<TMadeChild>());
}

constexpr auto Annotated = [](auto& t, auto a, auto b) {
  t.Attributes(OPTableName("things"), OPPersistKind(pkBoth), OPVisibility{vcPublic, vcPrivate},
               OPPrimaryKey("Code, first", "pk_things"), OPIndex("Code, Visible", "ix"));
  t.Property("Unseen", a);
  t.Property("Named", a, OPFieldName("explicit"));
  t.Property("Visible", a, OPFieldName("first"), OPSize(9, 2), OPUnique(), OPDefault("-5"), OPSequence("seq"))
      .Visibility(vcPublic);
  t.Field("FCode", b);
  t.Field("Fred", b);
  t.Field("FFirst", b);
  t.Field("FSkipped", b, OPSkip());
};

TEST(AttributePersister, MapsWhatTheAttributesSay) {
  TOPRegistry registry;
  const TPersisterDef& def = registry.RegisterPersister<TSample<Annotated>, TAttributePersister>();
  EXPECT_EQ(def.GetTableName() + " " + def.PKConstraint, "things pk_things");
  // Unseen has neither a listed visibility nor a column name and is left out, while the explicit
  // name of Named brings it in after the rest. FCode loses its prefix, but Fred keeps the F
  // because a small letter follows. FFirst would give "First", which the property Visible already
  // has.
  EXPECT_EQ(ColumnsOf(*def.FieldMap()), "first* Code* Fred explicit");
  EXPECT_EQ(def.Indexes, (TOPIndexDefArray{{"Code,first", "ix"}}));
  const TOPFieldMap& first = (*def.FieldMap())[0];
  // OPSize(9, 2) gives the maximum first and then the minimum.
  EXPECT_EQ(Format("%d %d %s", first.MaxSize, first.MinSize, first.SequenceName), "9 2 seq");
  // The attribute holds text, and the type of the member turns it into the number -5.
  EXPECT_EQ(first.DefaultValue, -5);
  EXPECT_TRUE(first.Options() == (TOPFieldOptions{foInKey, foInSelect, foInInsert, foInUpdate, foUnique}));
}

template <int Fault>
struct TFaulty : TReflect<TFaulty<Fault>> {
  static void Describe(TType<TFaulty>& t) {
    // The argument picks the mistake. Up to 8, private fields are listed as visible so that the
    // faulty one is looked at; 9 leaves out the list of visibilities, and 10 has no class
    // attributes at all.
    if constexpr (Fault < 9) t.Attributes(OPPersistKind(pkBoth), OPVisibility{vcPublished, vcPrivate});
    if constexpr (Fault == 9) t.Attributes(OPPersistKind(pkBoth));
    t.Property("Id", &TFaulty::Number);
    if constexpr (Fault == 0) t.Property("P", &TFaulty::Number, OPSkip(), OPFieldName("p"));
    if constexpr (Fault == 1) t.Field("FId", &TFaulty::Number);
    // A skip does not excuse a field whose type cannot be mapped.
    if constexpr (Fault == 2) t.Field("FList", &TFaulty::List, OPSkip());
    if constexpr (Fault == 3) t.Field("FLarge", &TFaulty::Large);
    if constexpr (Fault == 4) t.Field("FNumber", &TFaulty::Number, OPDefault("abc"));
    if constexpr (Fault == 5) t.Property("Large", &TFaulty::Large, OPDefault("1"));
    if constexpr (Fault == 6) t.Attributes(OPPrimaryKey("Id, Gone"));
    if constexpr (Fault == 7) t.Attributes(OPIndex("Gone", "ix"));
    if constexpr (Fault == 8) t.Field("FAny", &TFaulty::Any);
    // A nullable that is not visible raises an error. Leaving it out silently would lose its
    // values without a word.
    if constexpr (Fault == 9) t.Field("FMaybe", &TFaulty::Maybe);
    if constexpr (Fault == 10) t.Field("FMaybe", &TFaulty::Maybe, OPSize(5));
  }
  int Number = 0;
  std::vector<int> List;
  // 64 possible elements take 64 bits, the 8 bytes named in the message for FLarge.
  TSet<int, 64> Large;
  TNullable<TVariant> Any;
  TNullable<std::string> Maybe;
};

TEST(AttributePersister, SaysWhatItCannotMap) {
  const std::pair<TClass, const char*> cases[] = {
      {ClassOf<TFaulty<0>>(),
       "TAttributePersister.PopulateFieldMap: Conflicting attributes: OPSkip and OPFieldName on property "
       "\"P\""},
      {ClassOf<TFaulty<1>>(), "both property and field map to \"Id\""},
      {ClassOf<TFaulty<2>>(), "Unsupported property type: FList"},
      {ClassOf<TFaulty<3>>(), "Set field \"FLarge\" of class \"TFaulty<3>\" is 8 bytes"},
      {ClassOf<TFaulty<4>>(),
       "OPDefault on field \"FNumber\" of class \"TFaulty<4>\": cannot convert \"abc\""},
      {ClassOf<TFaulty<5>>(), "unsupported type kind tkSet"},
      {ClassOf<TFaulty<6>>(), "OPPrimaryKey references field \"Gone\""},
      {ClassOf<TFaulty<7>>(), "OPIndex \"ix\" references field \"Gone\""},
      {ClassOf<TFaulty<8>>(), "a nullable cannot hold a TVariant"},
      {ClassOf<TFaulty<9>>(), "The nullable field \"FMaybe\" of class \"TFaulty<9>\" is not visible"},
      {ClassOf<TFaulty<10>>(), "\"FMaybe\" of class \"TFaulty<10>\" has OPSize, which only"},
  };
  TOPRegistry registry;
  // One registry serves all the rows, and the classes are told apart by the argument in their
  // names, such as TFaulty<3>.
  for (const auto& row : cases) {
    EXPECT_TRUE(Raises<ELedra>(
        row.second, [&] { registry.RegisterPersister(row.first, PersisterClassOf<TAttributePersister>()); }));
  }
}

}  // namespace
}  // namespace ledra
