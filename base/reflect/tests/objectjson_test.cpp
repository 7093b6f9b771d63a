#include <kiv/reflect/objectjson.h>

#include <gtest/gtest.h>

#include <kiv/reflect/reflect.h>

namespace kiv {
namespace {

enum class TColour { Red, Green, Blue };

struct TLine : TReflect<TLine, TCollectionItem> {
  static void Describe(TType<TLine>& t) { t.Property("Count", &TLine::Count); }
  int16_t Count = 0;
};

struct TBasket : TReflect<TBasket> {
  static void Describe(TType<TBasket>& t) {
    t.Property("Colour", &TBasket::Colour);
    t.Property("Colours", &TBasket::Colours);
    t.Property("Total", &TBasket::Total);
    t.Property("Day", &TBasket::Day);
    t.Property("Moment", &TBasket::Moment);
    t.Property("Letter", &TBasket::Letter);
    t.Property("Large", &TBasket::Large);
    t.Property("Note", &TBasket::Note).Stored(&TBasket::HasNote);
    t.Property("Tags", &TBasket::Tags);
    t.Property("Lines", &TBasket::Lines);
    t.Property("Link", &TBasket::Link);
    t.Property("Other", &TBasket::Other);
    t.Property("Hidden", &TBasket::Note).Visibility(vcPublic);
  }

  TColour Colour{};
  TSet<TColour> Colours;
  TCurrency Total;
  TDate Day;
  TDateTime Moment;
  char Letter = 0;
  uint64_t Large = 0;
  std::string Note;
  bool HasNote = false;
  std::unique_ptr<TStrings> Tags;
  TCollectionOf<TLine> Lines;
  TComponent* Link = nullptr;
  TBasket* Other = nullptr;
};

TEST(ObjectJson, ReadsAndWritesTheStoredFormat) {
  const std::string text =
      R"({"Colour":"Blue","Colours":["Red","Blue"],"Total":"922337203685477.5807","Day":"1815-06-18",)"
      R"("Moment":"2024-03-01T12:30:00.250","Letter":"é","Large":18446744073709551615,"Note":"",)"
      R"("Tags":["a","b"],"Lines":[{"Count":1},{"Count":-2}],"Link":null,"Other":null})";
  TComponent link;
  TBasket basket;
  basket.Link = &link;
  EXPECT_TRUE(ObjectToJson(basket).at("Note").is_null());
  JsonToObject(*ParseJson(text), basket);
  EXPECT_EQ(JsonText(ObjectToJson(basket)), text);
  EXPECT_EQ(basket.Link, &link);
}

TEST(ObjectJson, RefusesWhatDoesNotFitAndKeepsACollection) {
  TBasket basket;
  const TLine& old = basket.Lines.Add();
  for (const char* text :
       {R"([])", R"({"Colour":"Pink"})", R"({"Colour":3})", R"({"Colours":[-1]})", R"({"Letter":"€"})",
        R"({"Large":-1})", R"({"Day":{}})", R"({"Tags":[1]})", R"({"Lines":[{},{},{"Count":40000}]})"}) {
    EXPECT_THROW(JsonToObject(*ParseJson(text), basket), EConvertError) << text;
  }
  ASSERT_EQ(basket.Lines.Count(), 1U);
  EXPECT_EQ(&basket.Lines[0], &old);

  basket.Other = &basket;
  EXPECT_THROW(ObjectToJson(basket), EJsonError);
}

}  // namespace
}  // namespace kiv
