/*
 * Checks the conversion of variants to JSON text and back, and the serializer that writes and
 * fills whole objects. Values that plain JSON cannot tell apart are written with a type tag, and
 * the round trips compare both the text and the value read from it. The rest gives each side input
 * that it must refuse, and looks at what a failed read leaves behind. The tag switch and the
 * shared serializer are global, so a test that changes the switch has to set it back.
 */
#include <ledra/json.h>

#include <cmath>

#include <kiv/core/scopeexit.h>
#include <ledra/variants.h>

#include "support.h"

namespace ledra {
namespace {

// Makes a one-dimensional array of two elements. When these are arrays themselves, the result is
// an array of arrays, a different value from an array with two dimensions.
TVariant Pair(TVariant a, TVariant b) { return TVariant::Array({std::move(a), std::move(b)}); }

TEST(VariantJson, RoundTripsEachType) {
  // Each dimension is a lower bound and a length, and the elements follow row by row: {0, 2}, {0,
  // 3} with six elements is written as two rows of three.
  const TVariant square = TVariant::Array({{0, 2}, {0, 2}}, {1, 2, 3, 4});
  // Plain nested brackets are read as one array with several dimensions. An array of two equal
  // rows therefore needs the "array" tag, or it would come back as a square. The largest currency
  // is a quoted string, since a double has too few digits for it.
  const std::pair<TVariant, const char*> cases[] = {
      {{}, R"({"$vartype": "empty"})"},
      {nullptr, "null"},
      {true, "true"},
      {-5, "-5"},
      {INT64_MIN, "-9223372036854775808"},
      {UINT64_MAX, "18446744073709551615"},
      {1.0, "1e+00"},
      {TVariant::WideString("é\""), R"("é\"")"},
      {TCurrency::FromScaled(INT64_MAX), R"({"$vartype": "currency", "value": "922337203685477.5807"})"},
      {EncodeDateTime({1815, 6, 18, 12, 30, 0, 1}),
       R"({"$vartype": "date", "value": "1815-06-18T12:30:00.001"})"},
      {TVariant::Array({}), "[]"},
      {TVariant::Array({{0, 2}, {0, 3}}, {1, 2, 3, 4, 5, {}}), R"([[1,2,3],[4,5,{"$vartype": "empty"}]])"},
      {TVariant::Array({{0, 1}, {0, 2}, {0, 1}}, {1, 2}), "[[[1],[2]]]"},
      {Pair(Pair(1, 2), Pair(3, 4)), R"({"$vartype": "array", "value": [[1,2],[3,4]]})"},
      {Pair(square, 5), R"({"$vartype": "array", "value": [[[1,2],[3,4]],5]})"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(VariantToJSON(value), text);
    EXPECT_EQ(JSONToVariant(text), value);
  }
  // The two parts have different shapes and cannot form a grid, so they are read as arrays within
  // an array without any tag.
  EXPECT_EQ(JSONToVariant("[[[1,2],[3,4]],[1,2]]"), Pair(square, Pair(1, 2)));
  EXPECT_EQ(JSONToVariant("[[],[]]"), Pair(TVariant::Array({}), TVariant::Array({})));

  LedraVariantJSONTypeTags = false;
  // Restores the global switch however the test ends, or later tests would write variants without
  // tags.
  const TScopeExit restore([] { LedraVariantJSONTypeTags = true; });
  EXPECT_EQ(VariantToJSON(Pair(Pair({}, TCurrency::Parse("12.5")), TDateTime())),
            R"([[null,12.5],"1899-12-30T00:00:00.000"])");
}

TEST(VariantJson, RefusesWhatItCannotMean) {
  // The first text nests 100,000 brackets deep and must end in an error, not in an exhausted
  // stack.
  const std::pair<std::string, const char*> cases[] = {
      {std::string(100'000, '['), "Ledra.Variants.JSONToVariant: Invalid JSON"},
      {" ", "the parser returned nothing"},
      {R"({"a": 1})", "Unsupported JSON type"},
      {R"({"$vartype": "empty", "other": 1})", "Unsupported JSON type"},
      {R"({"$vartype": "date"})", "Tagged value without value: date"},
      {R"({"$vartype": "array", "value": 1})", "Unknown tagged value type: array"},
      {R"({"$vartype": "date", "value": "2024-03-01T12:30:00"})", "Invalid date/time value"},
  };
  for (const auto& row : cases)
    EXPECT_TRUE(Raises<ELedraJson>(row.second, [&] { JSONToVariant(row.first); }));

  TVariant deep;
  // Wraps the variant 300 times, as writing has a limit on depth too.
  for (int i = 0; i < 300; ++i) deep = TVariant::Array({deep});
  for (const TVariant& value : {TVariant(std::nan("")), TVariant::Error(1), deep}) {
    EXPECT_THROW(VariantToJSON(value), ELedraJson);
  }
  // The text of a date outside the years 1 to 9999 would name another one.
  const double first = EncodeDate(1, 1, 1).Days;
  EXPECT_TRUE(Raises<ELedraJson>("outside the years 1 to 9999", [] { VariantToJSON(TDateTime{1e9}); }));
  EXPECT_TRUE(
      Raises<ELedraJson>("The date 2958466.25 (in days", [] { VariantToJSON(TDateTime{2958466.25}); }));
  EXPECT_TRUE(
      Raises<ELedraJson>("outside the years 1 to 9999", [&] { VariantToJSON(TDateTime{first - 1}); }));
  EXPECT_EQ(JSONToVariant(VariantToJSON(TDateTime{first})), TVariant(TDateTime{first}));
}

// Next is a plain pointer to another item, which lets the test close a ring.
struct TLink : TReflect<TLink, TCollectionItem> {
  static void Describe(TType<TLink>& t) {
    t.Property("Rank", &TLink::Rank);
    t.Property("Next", &TLink::Next);
  }
  int Rank = 0;
  TLink* Next = nullptr;
};

struct TAppointment : TReflect<TAppointment> {
  static void Describe(TType<TAppointment>& t) {
    t.Property("At", &TAppointment::At);
    t.Property("On", &TAppointment::On);
  }
  TDateTime At;
  TDate On;
};

TEST(Serializer, RefusesADateOutsideTheYears1To9999) {
  TAppointment late;
  late.At = {1e9};
  TAppointment early;
  early.On = {EncodeDate(1, 1, 1).Days - 1};
  // One object has the bad value in a TDateTime and the other in a TDate, so both kinds of member
  // are checked.
  for (const TAppointment* wild : {&late, &early})
    EXPECT_TRUE(Raises<ELedraJson>("outside the years 1 to 9999", [&] { OPSerializer()->Serialize(wild); }));
}

TEST(Serializer, KeepsACollectionThatItCannotRefillAndRefusesCycles) {
  const auto serializer = OPSerializer();
  TCollectionOf<TLink> links;
  serializer->Deserialize(R"([{"Rank": 1}, {"Rank": 2}])", &links);
  const std::string before = serializer->Serialize(&links);
  // The third item fails after two good ones were read. The collection must keep its old items and
  // not end up with 7 and 8, which the comparison with `before` shows after all three failures.
  EXPECT_THROW(serializer->Deserialize(R"([{"Rank": 7}, {"Rank": 8}, {"Rank": "bad"}])", &links),
               EConvertError);
  EXPECT_TRUE(Raises<ELedraJson>("Expected a TJSONArray but found a TJSONObject",
                                 [&] { serializer->Deserialize("{}", &links); }));
  EXPECT_TRUE(Raises<ELedraJson>("TJsonRttiSerializer.Deserialize: Invalid JSON",
                                 [&] { serializer->Deserialize("[", &links); }));
  EXPECT_EQ(serializer->Serialize(&links), before);

  // Each item now points to the other, and a serializer that just followed pointers would not come
  // to an end.
  links[0].Next = &links[1];
  links[1].Next = &links[0];
  EXPECT_TRUE(Raises<ELedraJson>("cycle", [&] { serializer->Serialize(&links); }));
  serializer->Deserialize("", &links);
  EXPECT_TRUE(links.IsEmpty());

  SetOPSerializer(nullptr);
  EXPECT_NE(OPSerializer(), serializer);
}

}  // namespace
}  // namespace ledra
