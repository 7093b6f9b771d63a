/*
 * Checks parser and writer mostly as a pair: text is parsed, written again and compared, so that a
 * loss on either side shows. The rest covers what must be refused, with the position in the
 * message and the nesting limit on both sides.
 */
#include <kiv/json/json.h>

#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <random>

namespace kiv {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(Json, KeepsOrderAndKindsOfNumber) {
  // The largest number fits uint64 but not int64, and 1 beside 1.0 shows that integers and doubles
  // stay apart.
  const std::string text =
      R"({"z":[1,1.0,-9223372036854775808,18446744073709551615,1e+100],"a":{"":null},"b\n":true})";
  EXPECT_EQ(JsonText(*ParseJson(text)), text);
  EXPECT_EQ(JsonText(*ParseJson("[1.0,1]"), {.ScientificDoubles = true}), "[1e+00,1]");
}

TEST(Json, IndentsAllButEmptyContainers) {
  EXPECT_EQ(JsonText(*ParseJson(R"({"a":[1,{}],"b":[]})"), {.Indent = 2}),
            "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": []\n}");
}

TEST(Json, DoublesReadBackExactly) {
  std::mt19937_64 random(1);
  for (int i = 0; i < 20'000; ++i) {
    // Random bits reach all magnitudes, subnormal numbers included; NaN and infinities are
    // skipped. The fixed seed repeats the same values.
    const auto value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(ParseJson(JsonText(TJsonValue(value)))->as_double(), value);
  }
  // This is the exact decimal expansion of the double nearest to 0.1.
  EXPECT_EQ(ParseJson("0.1000000000000000055511151231257827021181583404541015625")->as_double(), 0.1);
  EXPECT_THROW(JsonText(TJsonValue(std::nan(""))), EJsonError);
}

TEST(Json, StringsAreEscapedAndAlwaysValid) {
  // Escapes are normalised: the slash loses its backslash and the surrogate pair becomes one UTF-8
  // character, but the null character stays escaped.
  EXPECT_EQ(JsonText(*ParseJson(R"("a\u0000\"\\\/\t\ud83d\ude00é")")), R"("a\u0000\"\\/\t😀é")");
  EXPECT_EQ(JsonText(TJsonValue("a\xE9")), "\"a\uFFFD\"");
}

TEST(Json, NoValueDiffersFromNull) {
  EXPECT_FALSE(ParseJson("\xEF\xBB\xBF \n"));
  EXPECT_TRUE(ParseJson(" null ")->is_null());
}

TEST(Json, ErrorsSayWhere) {
  EXPECT_THAT([] { ParseJson("[1,\n 2,]"); }, ThrowsMessage<EJsonSyntaxError>(HasSubstr("line 2, column 4")));
  for (const char* bad : {"{", "1 2", "1e999", "\"\xFF\"", R"({"a":1,"a":2})"}) {
    EXPECT_THROW(ParseJson(bad), EJsonSyntaxError) << bad;
  }
  TJsonObject object;
  AddMember(object, "a", 1);
  EXPECT_THROW(AddMember(object, "a", 2), EJsonError);
}

TEST(Json, NestingIsBounded) {
  const std::string deepest = std::string(MaxJsonDepth, '[') + std::string(MaxJsonDepth, ']');
  EXPECT_EQ(JsonText(*ParseJson(deepest)), deepest);
  // One more pair of brackets makes 513 levels.
  EXPECT_THROW(ParseJson("[" + deepest + "]"), EJsonSyntaxError);

  // Built by hand, because the parser would not accept a value this deep.
  TJsonArray deeper;
  deeper.push_back(*ParseJson(deepest));
  EXPECT_THROW(JsonText(deeper), EJsonError);
}

}  // namespace
}  // namespace kiv
