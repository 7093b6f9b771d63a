#include <kiv/reflect/variant.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace kiv {
namespace {

static_assert(!std::is_constructible_v<TVariant, int*> && !std::is_constructible_v<TVariant, char>);

TEST(Variant, TakesItsTypeFromTheValue) {
  const std::pair<TVariant, int> cases[] = {
      {{}, 0},          {nullptr, 1},     {int16_t{1}, 2},
      {1, 3},           {1.0F, 4},        {1.0, 5},
      {TCurrency(), 6}, {TDate{1}, 7},    {true, 11},
      {int8_t{1}, 16},  {uint8_t{1}, 17}, {1U, 19},
      {1L, 20},         {1LL, 20},        {1ULL, 21},
      {"a", 256},       {u"a", 258},      {TVariant::WideString("a"), 8},
  };
  for (const auto& [value, code] : cases) {
    EXPECT_EQ(value.Type(), code) << value;
    for (const auto& [other, otherCode] : cases) {
      EXPECT_EQ(value == other, code == otherCode) << value << " and " << other;
    }
  }
}

TEST(Variant, ConvertsExactlyOrRaises) {
  EXPECT_EQ(TVariant("9223372036854775807").As<int64_t>(), INT64_MAX);
  EXPECT_EQ(TVariant(UINT64_MAX).As<std::string>(), "18446744073709551615");
  EXPECT_EQ(TVariant(2.5).As<int>(), 2);
  EXPECT_EQ(TVariant("922337203685477.5807").As<TCurrency>().Scaled(), INT64_MAX);
  EXPECT_EQ(TVariant("1899-12-29T06:00").As<TDateTime>().Days, -1.25);
  EXPECT_TRUE(TVariant("TRUE").As<bool>());
  EXPECT_FALSE(TVariant("0").As<bool>());

  for (const TVariant& bad : {TVariant(), TVariant(nullptr), TVariant(256), TVariant(-1), TVariant("x"),
                              TVariant(std::nan("")), TVariant::Error(1), TVariant::Array({1})}) {
    EXPECT_THROW(bad.As<uint8_t>(), EConvertError) << bad;
  }
  EXPECT_THROW(TVariant(UINT64_MAX).As<int64_t>(), EConvertError);
  EXPECT_THROW(TVariant(1e300).As<float>(), EConvertError);
  EXPECT_THROW(TVariant(1e300).As<TCurrency>(), EConvertError);
}

TEST(Variant, ArraysHaveAShape) {
  std::ostringstream text;
  text << TVariant::Array({{0, 2}, {1, 2}}, {1, "a", nullptr, TVariant::Array({})});
  EXPECT_EQ(text.str(), R"([[1, "a"], [null, []]])");
  EXPECT_EQ(TVariant::Array({1, 2}), TVariant::Array({{0, 2}}, {1, 2}));
  EXPECT_NE(TVariant::Array({1, 2}), TVariant::Array({{1, 2}}, {1, 2}));
  EXPECT_THROW(TVariant::Array({{0, 2}, {0, 2}}, {1, 2, 3}), ERangeError);
  EXPECT_TRUE(TVariant::Array({}).Visit([]<class T>(const T&) { return std::same_as<T, TVarArray>; }));
}

}  // namespace
}  // namespace kiv
