// Members go to a parameter, through a real SQLite column, and back.

#include <kiv/core/stream.h>
#include <kiv/db/query.h>
#include <kiv/db/sqlite.h>
#include <ledra/fieldvalue.h>
#include <ledra/persister/intf.h>

#include "support.h"

namespace ledra {
namespace {

enum class TSuit : uint8_t { Clubs, Hearts, Spades };
using TLargeSet = TSet<int, 100>;

// One type as a property, a field and, where it may be, a nullable.
template <class T>
struct THolder : TReflect<THolder<T>> {
  static void Describe(TType<THolder>& t) {
    t.Attributes(OPPersistKind(pkBoth), OPVisibility{vcPublished, vcPrivate});
    t.Property("Property", &THolder::Property);
    t.Field("Field", &THolder::Field, OPFieldOptions{foAsString});
    if constexpr (IsSupportedNullableKind(detail::KindOf<T>)) t.Field("Nullable", &THolder::Nullable);
  }
  T Property{};
  T Field{};
  TNullable<T> Nullable;
};

class Transfer : public testing::Test {
 protected:
  Transfer() {
    FConnection.InMemory = true;
    FConnection.Open();
  }

  TOPFieldMapList& Map(TClass type) {
    Fields.Clear();
    Persister.PopulateFieldMap(type, Fields);
    return Fields;
  }

  TField Stored(const TObject& object, const TOPFieldMap& entry) {
    TDbQuery query(FConnection, "SELECT :value");
    Persister.PersistProperty(object, entry, query.ParamByName("value"));
    query.Open();
    return query.Field(0);
  }

  void Load(TObject& object, const TOPFieldMap& entry, const TVariant& value) {
    TParam param;
    LedraAssignVariant(value, param);
    Persister.ApplyProperty(object, entry, TField("", param));
  }

  TAttributePersister Persister;
  TOPFieldMapList Fields;

 private:
  TDbSQLiteConnection FConnection;
};

TEST_F(Transfer, EveryKindSurvivesAsPropertyFieldAndNullable) {
  struct TCase {
    std::unique_ptr<TObject> Source;
    std::string_view Plain;  // What the column holds.
    std::string_view Named;  // The same with foAsString, where that differs.
  };
  const auto holding = []<class T>(T value) {
    auto holder = std::make_unique<THolder<T>>();
    holder->Nullable = holder->Property = holder->Field = value;
    return holder;
  };
  const TCase cases[] = {
      {holding(int8_t{-128}), "-128"},
      {holding(uint32_t{4294967295}), "4294967295"},
      {holding(int64_t{INT64_MIN}), "-9223372036854775808"},
      {holding(uint64_t{INT64_MAX}), "9223372036854775807"},
      {holding(true), "1"},
      {holding('\xE9'), "é"},
      {holding(u'€'), "€"},
      {holding(TSuit::Spades), "2", "Spades"},
      {holding(TSet<TSuit>{TSuit::Clubs, TSuit::Spades}), "5", "[Clubs,Spades]"},
      {holding(TSet<int, 32>{1, 31}), "-2147483646", "[1,31]"},
      {holding(0.25F), "0.25"},
      {holding(0.1), "0.1"},
      {holding(-1.5L), "-1.5"},
      {holding(TComp{INT64_MAX}), "9223372036854775807"},
      // SQLite refuses an amount that no double holds exactly.
      {holding(TCurrency::FromScaled(5'000'000'000'000'001)), "500000000000.0001"},
      {holding(EncodeDateTime({1815, 6, 18, 11, 30, 0, 250})), "1815-06-18 11:30:00.250"},
      {holding(EncodeDate(1815, 6, 18)), "1815-06-18"},
      {holding(EncodeTime(23, 59, 59, 999)), "23:59:59.999"},
      {holding(TShortString<2>("é")), "é"},
      {holding(std::string("é😀")), "é😀"},
      {holding(std::u16string(u"é😀")), "é😀"},
      {holding(TVariant(1.0)), "1e+00"},
  };
  for (const auto& [source, plain, named] : cases) {
    const std::unique_ptr<TObject> blank = ClassOf(*source)->CreateInstance();
    const std::unique_ptr<TObject> copy = ClassOf(*source)->CreateInstance();
    for (const TOPFieldMap& entry : Map(ClassOf(*source))) {
      SCOPED_TRACE(source->ClassName() + "." + entry.PropertyName());
      const TMember& member = entry.Member(*source);
      const TField column = Stored(*source, entry);
      EXPECT_EQ(column.AsString(), entry.Has(foAsString) && !named.empty() ? named : plain);
      Persister.ApplyProperty(*copy, entry, column);
      EXPECT_TRUE(member.Copy(*copy) == member.Copy(*source));

      Load(*copy, entry, nullptr);
      const bool becomesNull = entry.PropertyKind() == tkVariant && entry.MemberKind == omkProperty;
      EXPECT_EQ(member.GetValue(*copy), becomesNull ? nullptr : member.GetValue(*blank));
      EXPECT_EQ(Stored(*copy, entry).IsNull(), member.IsNullable());
    }
  }
}

TEST_F(Transfer, RefusesWhatWouldBeLost) {
  const std::tuple<TClass, size_t, TVariant, const char*> loads[] = {
      {ClassOf<THolder<int8_t>>(), 2, 128, "cannot hold 128"},
      {ClassOf<THolder<uint32_t>>(), 0, -1, "cannot hold -1"},
      {ClassOf<THolder<uint64_t>>(), 1, -1, "too large"},
      {ClassOf<THolder<TSuit>>(), 0, 3, "cannot hold 3"},
      {ClassOf<THolder<TSuit>>(), 1, "Stars", "Unknown enumeration value \"Stars\" for property Field"},
      {ClassOf<THolder<TSet<TSuit>>>(), 0, 8, "the element 3"},
      {ClassOf<THolder<TSet<int, 32>>>(), 1, "[1, 32]", "Invalid set element \" 32\" for field Field"},
      {ClassOf<THolder<TLargeSet>>(), 0, 1, "store it as text"},
  };
  for (const auto& row : loads) {
    const std::unique_ptr<TObject> object = std::get<0>(row)->CreateInstance();
    const TOPFieldMap& entry = Map(std::get<0>(row))[std::get<1>(row)];
    EXPECT_TRUE(Raises<EError>(std::get<3>(row), [&] { Load(*object, entry, std::get<2>(row)); }));
  }

  THolder<uint64_t> large;
  large.Property = uint64_t{1} << 63;
  EXPECT_TRUE(Raises<ELedra>("9223372036854775808", [&] { Stored(large, Map(ClassOf(large))[0]); }));
  THolder<TSuit> suit;
  suit.Field = TSuit{7};
  EXPECT_TRUE(Raises<EConvertError>("holds 7", [&] { Stored(suit, Map(ClassOf(suit))[1]); }));
  THolder<TLargeSet> set;
  set.Property = {99};
  EXPECT_TRUE(Raises<EFieldMap>("store it as text", [&] { Stored(set, Map(ClassOf(set))[0]); }));
  TVariant snapshot;
  LedraReadFieldValue(set, Fields[0], snapshot);
  EXPECT_EQ(snapshot, "[99]");
}

struct TAddress : TReflect<TAddress> {
  static void Describe(TType<TAddress>& t) { t.Property("City", &TAddress::City); }
  std::string City;
};

struct TPerson : TReflect<TPerson> {
  static void Describe(TType<TPerson>& t) {
    t.Attributes(OPPersistKind(pkBoth), OPVisibility{vcPublished, vcPrivate});
    t.Property("Notes", &TPerson::Notes);
    t.Property("Home", &TPerson::Home);
    t.Property(
        "Copied", [](TPerson& self) { return self.Copied.get(); },
        [](TPerson& self, TAddress* address) { self.Copied = std::make_unique<TAddress>(*address); });
    t.Property("Items", &TPerson::Items);
    t.Property("Photo", &TPerson::Photo);
    t.Field("FWork", &TPerson::Work);
  }
  ~TPerson() override { delete Home; }

  std::unique_ptr<TStrings> Notes;
  TAddress* Home = nullptr;
  std::unique_ptr<TAddress> Copied;
  std::unique_ptr<TCollection> Items;
  TMemoryStream Photo;
  std::unique_ptr<TAddress> Work;
};

TEST_F(Transfer, ObjectsAreTextAndPropertiesGetNewOnes) {
  TPerson person;
  const TOPFieldMapList& map = Map(ClassOf(person));
  EXPECT_TRUE(Stored(person, map[0]).IsNull());
  Load(person, map[0], "a\r\nb");
  EXPECT_EQ(Stored(person, map[0]).AsString(), "a\nb\n");
  Load(person, map[0], nullptr);
  EXPECT_TRUE(person.Notes->IsEmpty());

  for (const size_t i : {1, 2, 5}) Load(person, map[i], R"({"City": "Oslo"})");
  EXPECT_EQ(Stored(person, map[1]).AsString(), "{\n  \"City\": \"Oslo\"\n}");
  EXPECT_EQ(person.Copied->City, "Oslo");
  EXPECT_EQ(person.Work, nullptr);

  EXPECT_TRUE(Raises<EFieldMap>("TPerson.Items holds no collection", [&] { Load(person, map[3], "[]"); }));
  EXPECT_TRUE(Raises<EFieldMap>("PersistProperty: Unsupported property type: Photo",
                                [&] { Stored(person, map[4]); }));
  EXPECT_TRUE(Raises<EFieldMap>("ApplyProperty: Unsupported property type: Photo",
                                [&] { Load(person, map[4], "x"); }));
}

struct TMarked : TReflect<TMarked, TLedraNullableObject> {
  static void Describe(TType<TMarked>& t) { t.Property("Count", &TMarked::Count); }
  int Count = 1;
};

struct TFlagged : TReflect<TFlagged> {
  static void Describe(TType<TFlagged>& t) {
    t.Property("Count", &TFlagged::Count).Stored(&TFlagged::HasCount);
    t.Property("Computed", &TFlagged::Count).Stored([](const TFlagged&) { return false; });
  }
  int Count = 1;
  bool HasCount = true;
};

TEST_F(Transfer, PropertiesAreNullByMarkOrFlag) {
  TMarked marked;
  TFlagged flagged;
  for (TObject* object : std::initializer_list<TObject*>{&marked, &flagged}) {
    const TOPFieldMap& entry = Map(ClassOf(*object))[0];
    Load(*object, entry, nullptr);
    EXPECT_EQ(entry.Member(*object).GetOrdinal(*object), 0);
    EXPECT_TRUE(Stored(*object, entry).IsNull());
    Load(*object, entry, 0);
    EXPECT_FALSE(Stored(*object, entry).IsNull());
  }
  EXPECT_FALSE(Stored(flagged, Fields[1]).IsNull());
  EXPECT_FALSE(LedraSetPropNull(flagged, "Computed", Fields[1].PropInfo, true));
}

TEST_F(Transfer, DatesCanBeDayNumbersAndExtendedValuesKeepTheirBits) {
  THolder<TDateTime> moment;
  moment.Property = {-1.25};
  Map(ClassOf(moment))[0].AddOptions({foDateTimeAsFloat});
  EXPECT_EQ(Stored(moment, Fields[0]).AsString(), "-1.25");
  EXPECT_EQ(LedraFloatVariant(Map(ClassOf<THolder<long double>>())[0], 1), "0000000000000080FF3F");
}

TEST(Arguments, BecomeParametersOfTheirType) {
  TParam param;
  const std::pair<TVarRec, TFieldType> cases[] = {
      {int16_t{1}, ftInteger},   {1U, ftLargeInt},    {'c', ftString},
      {u"é", ftString},          {true, ftBoolean},   {1.5L, ftFloat},
      {TCurrency(), ftCurrency}, {Now(), ftDateTime}, {nullptr, ftNull},
  };
  for (const auto& [argument, type] : cases) {
    LedraAssignVarRec(argument, param);
    EXPECT_EQ(param.DataType(), type) << argument.Value;
  }
  TObject object;
  EXPECT_TRUE(Raises<ELedra>("kind 7", [&] { LedraAssignVarRec(&object, param); }));
  EXPECT_TRUE(Raises<ELedra>("too large", [&] { LedraAssignVarRec(uint64_t{1} << 63, param); }));
  EXPECT_TRUE(Raises<ELedra>("type 8204", [&] { LedraAssignVarRec(TVariant::Array({}), param); }));
}

TEST(InterfacePersister, NeedsAProvider) {
  TOPRegistry registry;
  EXPECT_TRUE(Raises<ELedraPersisterIntf>("TInterfacePersister.PopulateFieldMap: Class \"TAddress\"", [&] {
    registry.RegisterPersister<TAddress, TInterfacePersister>();
  }));
}

}  // namespace
}  // namespace ledra
