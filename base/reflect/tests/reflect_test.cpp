#include <kiv/reflect/reflect.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <map>

#include <kiv/core/stream.h>
#include <kiv/reflect/varrec.h>

namespace shop::billing {
namespace {

using namespace kiv;

enum class TState { New, Paid, Sent = 200 };
enum TPlain { plLow = -2, plHigh = 1000 };
void Describe(TEnumType<TPlain>& t) { t.Value("low", plLow).Value("high", plHigh); }

struct TLabel : TCustomAttribute {
  explicit TLabel(std::string text) : Text(std::move(text)) {}
  std::string Text;
};

struct IAudited {
  virtual ~IAudited() = default;
};

class TDocument : public TReflect<TDocument, TPersistent> {
 public:
  static void Describe(TType<TDocument>& t) {
    t.Attributes(TLabel("document"));
    t.Property("Id", &TDocument::Id, TLabel("key"));
    t.Property("Note", &TDocument::Note, &TDocument::SetNote).Stored(&TDocument::FHasNote);
    t.Property("Next", &TDocument::Next);
    t.Field("FNote", &TDocument::FNote);
  }

  std::string_view Note() const { return FNote; }
  void SetNote(std::string_view note) { FNote = note; }

  uint8_t Id = 0;
  std::unique_ptr<TDocument> Next;

 private:
  std::string FNote;
  bool FHasNote = false;
};

class TInvoice : public TReflect<TInvoice, TDocument>, public IAudited {
 public:
  static void Describe(TType<TInvoice>& t) {
    t.Property("State", &TInvoice::State);
    t.Property("Id", &TInvoice::Id).Visibility(vcPublic);
    t.Property("Total", &TInvoice::Total);
    t.Property("Rate", &TInvoice::Rate);
    t.Property("Code", &TInvoice::Code);
    t.Property("Twice", [](const TInvoice& self) { return 2 * self.Id; });
    t.Field("Copies", &TInvoice::Copies);
    t.Field("Lines", &TInvoice::Lines);
  }

  TState State{};
  TCurrency Total;
  float Rate = 0;
  TShortString<3> Code;
  TComp Copies;
  std::vector<std::unique_ptr<int>> Lines;
};

class TUndescribed : public TInvoice {};

class TRenamed : public TReflect<TRenamed, TComponent> {
 public:
  using TReflect::TReflect;
  static void Describe(TType<TRenamed>& t) {
    t.Name("TOther");
    t.Unit("legacy");
  }
};

std::string NamesOf(std::span<const TMember* const> members) {
  std::string names;
  for (const TMember* member : members) names += member->Name() + " ";
  return names;
}

TEST(Reflect, NamesComeFromTheTypeUnlessGiven) {
  EXPECT_EQ(ClassOf<TInvoice>()->QualifiedName(), "shop.billing.TInvoice");
  EXPECT_EQ(ClassOf<TRenamed>()->QualifiedName(), "legacy.TOther");
  EXPECT_EQ(TRenamed().ClassName(), "TOther");

  EXPECT_EQ(FindClass("TInvoice"), nullptr);
  RegisterClass<TInvoice>();
  EXPECT_EQ(FindClass("tinvoice"), ClassOf<TInvoice>());
  EXPECT_EQ(FindClass("Shop.Billing.TInvoice"), ClassOf<TInvoice>());
  EXPECT_EQ(FindClass("billing.TInvoice"), nullptr);
}

TEST(Reflect, InheritsMembersInOrderButNoAttributes) {
  const TClass invoice = ClassOf<TInvoice>();
  EXPECT_EQ(NamesOf(invoice->Properties()), "Id Note Next State Total Rate Code Twice ");
  EXPECT_EQ(NamesOf(invoice->Fields()), "Copies Lines FNote ");
  EXPECT_EQ(invoice->FindPublishedProperty("id"), nullptr);
  EXPECT_EQ(invoice->FindProperty("next")->Type().Class(), invoice->Parent());
  EXPECT_EQ(invoice->Attributes().Find<TLabel>(), nullptr);
  EXPECT_EQ(invoice->Parent()->FindProperty("Id")->Attributes().Find<TLabel>()->Text, "key");
  EXPECT_TRUE(invoice->Implements<IAudited>());
  EXPECT_FALSE(invoice->Parent()->Implements<IAudited>());
}

TEST(Reflect, AClassWithoutReflectIsStillExact) {
  const TClass seen = ClassOf(TUndescribed());
  EXPECT_EQ(seen->Name(), "TUndescribed");
  EXPECT_EQ(seen->Parent(), ClassOf<TInvoice>());
  EXPECT_TRUE(seen->Implements<IAudited>());
  EXPECT_EQ(ClassOf<TUndescribed>(), seen);
  EXPECT_EQ(ClassOf(*seen->CreateInstance()), seen);

  struct TLines : TStringList {};
  EXPECT_EQ(ClassOf(TLines())->Parent(), ClassOf<TStringList>());
  EXPECT_TRUE(ClassOf<TLines>()->InheritsFrom(ClassOf<TPersistent>()));
}

TEST(Reflect, CreatesComponentsWithTheirOwner) {
  TComponent owner;
  const auto created = ClassOf<TRenamed>()->CreateInstance(&owner);
  EXPECT_EQ(owner.Components()[0], created.get());
  EXPECT_THROW(ClassOf<TStrings>()->CreateInstance(), EError);
}

TEST(Reflect, DeducesKinds) {
  struct TPoint {
    int X;
  };
  const std::pair<const TTypeInfo&, TTypeKind> cases[] = {
      {TypeOf<int8_t>(), tkInteger},
      {TypeOf<char>(), tkChar},
      {TypeOf<long long>(), tkInt64},
      {TypeOf<uint64_t>(), tkUInt64},
      {TypeOf<TDate>(), tkFloat},
      {TypeOf<TSet<TState, 256>>(), tkSet},
      {TypeOf<TSet<int, 300>>(), tkOther},
      {TypeOf<TStringList>(), tkClass},
      {TypeOf<const TDocument*>(), tkClass},
      {TypeOf<std::unique_ptr<TMemoryStream>>(), tkClass},
      {TypeOf<TPoint>(), tkRecord},
      {TypeOf<int*>(), tkOther},
      {TypeOf<std::function<void()>>(), tkOther},
      {TypeOf<std::map<int, std::unique_ptr<int>>>(), tkOther},
  };
  for (const auto& [type, kind] : cases)
    EXPECT_EQ(TypeKindName(type.Kind), TypeKindName(kind)) << type.Name();
}

TEST(Reflect, NamesEnumerationsAndSets) {
  EXPECT_EQ(TypeOf<TState>().EnumName(200), "Sent");
  EXPECT_EQ(TypeOf<TState>().EnumName(2), "");
  EXPECT_EQ(TypeOf<TPlain>().EnumValue("LOW"), -2);

  const TTypeInfo& states = TypeOf<TSet<TState, 256>>();
  EXPECT_EQ(states.SetToText(states.TextToSet(" sent, New ")), "[New,Sent]");
  EXPECT_THROW(states.TextToSet("[Lost]"), EConvertError);
  const TTypeInfo& numbers = TypeOf<TSet<int, 32>>();
  EXPECT_EQ(numbers.SetToText(numbers.TextToSet("[ 31, 3 ]")), "[3,31]");
  EXPECT_TRUE(numbers.TextToSet("[]").IsEmpty());
  EXPECT_THROW(numbers.TextToSet("[32]"), ESetElementError);
}

TEST(Reflect, WritesWhatFitsAndRefusesTheRest) {
  const TClass type = ClassOf<TInvoice>();
  const auto member = [&](const char* name) {
    return type->FindProperty(name) ? type->FindProperty(name) : type->FindField(name);
  };
  const struct {
    const char* Name;
    TVariant Good, Stored, Bad;
  } cases[] = {
      {"Id", "255", int64_t{255}, 256},
      {"State", 200, int64_t{200}, 201},
      {"Total", "922337203685477.5807", TCurrency::FromScaled(INT64_MAX), 1e15},
      {"Rate", 3.4028235e38, double{FLT_MAX}, 1e39},
      {"Code", 123, "123", "1234"},
      {"Copies", 2.5, int64_t{2}, 1e19},
      {"Note", "text", "text", nullptr},
  };
  TInvoice invoice;
  for (const auto& [name, good, stored, bad] : cases) {
    const TTypedValue before = member(name)->Copy(invoice);
    member(name)->SetValue(invoice, good);
    EXPECT_THROW(member(name)->SetValue(invoice, bad), EConvertError) << name;
    EXPECT_EQ(member(name)->GetValue(invoice), stored) << name;
    EXPECT_NE(member(name)->Copy(invoice), before) << name;
    member(name)->Restore(invoice, before);
    EXPECT_EQ(member(name)->Copy(invoice), before) << name;
  }

  TDocument document;
  EXPECT_THROW(member("State")->GetOrdinal(document), EPropertyError);
  EXPECT_THROW(member("Twice")->SetOrdinal(invoice, 1), EPropertyError);
  EXPECT_THROW(member("Note")->GetOrdinal(invoice), EPropertyError);
  EXPECT_THROW(member("Next")->AdoptObject(invoice, std::make_unique<TStringList>()), EPropertyError);
}

TEST(VarRec, TakesValuesAndTellsPointersApart) {
  TInvoice invoice;
  const std::vector<TVarRec> list = {"a", 'b', 1L, &invoice, ClassOf<TInvoice>(), &invoice.Rate};
  EXPECT_EQ(list[1].Value, "b");
  EXPECT_EQ(list[2].Value, int64_t{1});
  const TVarRecKind kinds[] = {vtValue, vtValue, vtValue, vtObject, vtClass, vtPointer};
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].Kind, kinds[i]);
}

}  // namespace
}  // namespace shop::billing
