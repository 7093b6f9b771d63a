/*
 * Checks the edge values of the numeric code: rounding, checked sizes, byte order in buffers,
 * numbers as text, currency and sets of enum values. The tests share no state, and where they loop
 * over a table, the cases sit next to the loop. Two policies are kept apart: Round, Trunc, Floor
 * and Saturate clamp to the range of the result, while sizes, currency and set members raise
 * instead.
 */
#include <gmock/gmock.h>

#include <kiv/core/arithmetic.h>
#include <kiv/core/bytes.h>
#include <kiv/core/currency.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/set.h>

namespace kiv {
namespace {

using testing::ElementsAre;

TEST(Arithmetic, RoundingTiesToEvenAndSaturates) {
  // Ties go to the even neighbour, so 0.5 gives 0 but 1.5 gives 2. NaN has no nearest integer and
  // gives 0.
  const std::pair<double, int> cases[] = {
      {0.5, 0}, {1.5, 2}, {-2.5, -2}, {1e300, INT32_MAX}, {-INFINITY, INT32_MIN}, {NAN, 0}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(Round(value), rounded) << value;
  // 2^63 is one more than INT64_MAX; a plain cast of it would be undefined.
  EXPECT_EQ(Trunc<int64_t>(0x1p63), INT64_MAX);
  EXPECT_EQ(Floor<uint8_t>(-0.5f), 0);
  EXPECT_EQ(Ceil(-0.5), 0);
  EXPECT_EQ(Saturate<uint16_t>(-1), 0);
  // Converted to a signed type first, UINT64_MAX would turn into -1 and pass as in range.
  EXPECT_EQ(Saturate<int32_t>(UINT64_MAX), INT32_MAX);
  // The built-in operators truncate towards zero and would give 0 and -1. Here the quotient is
  // rounded down, so that -1 * 8 + 7 is -1 again.
  EXPECT_EQ(FloorDiv(-1, 8), -1);
  EXPECT_EQ(FloorMod(-1, 8), 7);
}

TEST(Arithmetic, SizesNeverWrap) {
  EXPECT_EQ(CheckedMultiply(INT32_MAX, 4), 8'589'934'588u);
  EXPECT_THROW(CheckedMultiply(UINT64_MAX, 2), ERangeError);
  EXPECT_THROW(CheckedAdd(1u, -2), ERangeError);
}

TEST(Bytes, IntegersAreStoredInEitherOrder) {
  TBytes bytes;
  AppendBE<uint16_t>(bytes, 0x0102);
  AppendLE<int32_t>(bytes, -2);
  EXPECT_THAT(bytes, ElementsAre(1, 2, 0xFE, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(LoadLE<int32_t>(&bytes[2]), -2);
  StoreBE<uint16_t>(&bytes[2], 0x0304);
  StoreLE<uint16_t>(&bytes[4], 0x0605);
  // The two stores replaced bytes 2 to 5 with 03 04 and, low byte first, 05 06.
  EXPECT_EQ(LoadBE<uint32_t>(&bytes[2]), 0x03040506u);
}

TEST(NumberText, OnlyWholeNumbersThatFitAreRead) {
  EXPECT_EQ(ParseIntOr("+12", -1), 12);
  for (const char* bad : {"", "+-1", " 1", "1x", "2147483648"}) EXPECT_EQ(ParseIntOr(bad, 7), 7) << bad;

  // A value too small for a double is read as zero, whereas one too large, such as 1e999 below, is
  // refused.
  const std::pair<const char*, double> cases[] = {
      {"+.5", 0.5}, {"-1.e2", -100}, {"1e-999", 0}, {"5e-324", 5e-324}};
  double value = 0;
  for (const auto& [text, expected] : cases)
    EXPECT_TRUE(TryParseFloat(text, value) && value == expected) << text;
  for (const char* bad : {"", ".", "1e", "inf", "nan", "0x1", "1e999", "0.01e99999999999999999999"}) {
    EXPECT_FALSE(TryParseFloat(bad, value)) << bad;
  }
}

TEST(NumberText, DecimalsHaveNoExponentOrPadding) {
  EXPECT_EQ(FloatToDecimal(100, 2), "100");
  // The zeros of the whole part must stay when padding is dropped.
  EXPECT_EQ(FloatToDecimal(100, 0), "100");
  EXPECT_EQ(FloatToDecimal(1.2549, 2), "1.25");
  EXPECT_EQ(FloatToDecimal(-1e-9, 4), "0");
  EXPECT_EQ(FloatToDecimal(NAN, 4), "0");
  // A sign and 309 digits; no point or decimals follow, although 17 were allowed.
  EXPECT_EQ(FloatToDecimal(-1.7e308, 17).size(), 310u);
}

TEST(Currency, TextIsExactAndRoundsTiesToEven) {
  // The first two are INT64_MAX and INT64_MIN in steps of 0.0001. 0.00005 is half a step and goes
  // to the even 0, 0.00015 lies between 1 and 2 steps and goes to 2, and anything above half a
  // step goes up.
  const std::pair<const char*, const char*> cases[] = {{"922337203685477.5807", "922337203685477.5807"},
                                                       {"-922337203685477.5808", "-922337203685477.5808"},
                                                       {"-0.50", "-0.5"},
                                                       {"1.2e3", "1200"},
                                                       {"0.00005", "0"},
                                                       {"0.00015", "0.0002"},
                                                       {"0.000050001", "0.0001"},
                                                       {"0e999999999", "0"},
                                                       {"9e-6", "0"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(TCurrency::Parse(text).ToString(), expected);
  for (const char* bad : {"922337203685477.5808", "1e999999999", "1,5"})
    EXPECT_THROW(TCurrency::Parse(bad), EConvertError);
}

TEST(Currency, OverflowRaises) {
  // In steps of 0.0001 this is 1000 * 3 - 10000 = -7000, with no trace of the binary error in 0.1.
  EXPECT_EQ(TCurrency::FromFloat(0.1) * 3 - TCurrency::FromInteger(1), TCurrency::FromScaled(-7000));
  EXPECT_THROW(TCurrency::FromScaled(INT64_MAX) + TCurrency::FromScaled(1), ERangeError);
  EXPECT_THROW(-TCurrency::FromScaled(INT64_MIN), ERangeError);
  EXPECT_THROW(TCurrency::FromFloat(NAN), ERangeError);
}

TEST(Set, SpansSeveralWordsAndIteratesInOrder) {
  enum TKey : uint8_t { kFirst, kMiddle = 64, kLast = 129, kBeyond };
  // Members 0, 64 and 129 would lie in three different 64-bit words, and 129 is the last that a
  // set of 130 can hold.
  TSet<TKey, 130> keys{kLast, kFirst};
  keys = (keys | decltype(keys){kMiddle}) - decltype(keys){kFirst};

  std::vector<TKey> listed;
  for (const TKey key : keys) listed.push_back(key);
  EXPECT_THAT(listed, ElementsAre(kMiddle, kLast));
  EXPECT_FALSE(keys.ContainsAll({kFirst, kLast}));
  // Asking for a value out of range is harmless and answers false; including it raises.
  EXPECT_FALSE(keys.Contains(kBeyond));
  EXPECT_THROW(keys.Include(kBeyond), ERangeError);
}

}  // namespace
}  // namespace kiv
