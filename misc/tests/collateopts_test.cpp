/*
 * Checks the character folds for width, kana and strokes, the first of them against ICU, and the
 * comparison that takes runs of digits as numbers.
 */
#include <kiv/misc/collateopts.h>

#include <gtest/gtest.h>
#include <unicode/unorm2.h>

namespace kiv {
namespace {

TEST(Collation, WidthFoldsAsUnicodeDecomposes) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  int folded = 0;
  // Stops before 0xFFFF, as a char16_t would wrap to zero and the loop never end.
  for (char16_t c = 0; c < 0xFFFF; ++c) {
    // Unicode decomposes these two sound marks to combining characters, but the fold gives spacing
    // ones, as the last check shows.
    if (NormalWidthChar(c) == c || c == 0xFF9E || c == 0xFF9F) continue;
    char16_t expected[4] = {};
    unorm2_getRawDecomposition(nfkc, c, expected, 4, &status);
    EXPECT_EQ(std::u16string(1, NormalWidthChar(c)), expected) << std::hex << int{c};
    ++folded;
  }
  EXPECT_EQ(folded, 1 + 94 + 61 + 7);
  EXPECT_EQ(NormalWidthChar(0xFF9F), 0x309C);
}

TEST(Collation, KanaAndStrokesFoldOnlyWhereThereIsACounterpart) {
  EXPECT_EQ(HiraganaChar(u'ヶ'), u'ゖ');
  EXPECT_EQ(HiraganaChar(u'ヷ'), u'ヷ');
  EXPECT_EQ(StrokelessChar(u'\u0110'), u'D');
  EXPECT_EQ(StrokelessChar(u'\u00D0'), u'\u00D0');
}

TEST(Collation, DigitsCompareByValueAndTheRestByTheCollation) {
  // Returns 100 so that its verdict differs from that of the digits: v0017 against v14 gives 17 -
  // 14 = 3.
  const auto ordinal = [](std::u16string_view a, std::u16string_view b) {
    return a == b ? 0 : a < b ? -100 : 100;
  };
  const std::tuple<const char16_t*, const char16_t*, int> cases[] = {
      {u"v9", u"v10", -1},     {u"v0017", u"v14", 3},
      {u"v01a", u"v1b", -100}, {u"v01", u"v1", -100},
      {u"v1x", u"v1", 100},    {u"1", u"a", -100},
      {u"", u"", 0},           {u"100000000000000000000001", u"100000000000000000000002", -1}};
  for (const auto& [a, b, order] : cases) EXPECT_EQ(CompareDigitsAsNumbers(a, b, ordinal), order);
}

}  // namespace
}  // namespace kiv
