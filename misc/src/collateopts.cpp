/*
 * Folds single UTF-16 characters to a plainer form and compares texts so that digits inside them
 * count as numbers. The character functions take one code unit each and hand back unchanged what
 * they don't map. CompareDigitsAsNumbers walks both texts in step, cutting them into runs of
 * digits and runs of other characters, and leaves the latter to the collation it is given.
 */
#include <kiv/misc/collateopts.h>

#include <algorithm>

namespace kiv {
namespace {

// The narrow forms of U+FFE0 to U+FFE6.
constexpr char16_t NarrowSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};

// Takes the digits, or the other characters, off the front of a text.
std::u16string_view TakeRun(std::u16string_view& text, bool ofDigits) {
  // The run ends at the first character whose IsAsciiDigit answer is the opposite of ofDigits.
  const std::u16string_view run(text.begin(), std::ranges::find(text, !ofDigits, IsAsciiDigit));
  text.remove_prefix(run.size());
  return run;
}

int64_t CompareNumbers(std::u16string_view a, std::u16string_view b) {
  while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
  while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
  // With leading zeros gone, the longer number is the larger, so no value is computed that could
  // overflow: "10" against "9" gives 2 - 1 = 1.
  if (a.size() != b.size()) return std::ssize(a) - std::ssize(b);
  const auto [inA, inB] = std::ranges::mismatch(a, b);
  return inA == a.end() ? 0 : *inA - *inB;
}

}  // namespace

// Indexed by the character less 0xFF61, so the order is fixed; the 63 entries end at U+FF9F.
const std::array<char16_t, 63> HalfWidthKana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

char16_t NormalWidthChar(char16_t c) {
  if (c == 0x3000) return u' ';
  // U+FF21 less 0xFEE0 is 0x41, a plain "A".
  if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char16_t>(c - 0xFEE0);
  if (c >= 0xFF61 && c <= 0xFF9F) return HalfWidthKana[c - 0xFF61];
  if (c >= 0xFFE0 && c <= 0xFFE6) return NarrowSigns[c - 0xFFE0];
  return c;
}

char16_t HiraganaChar(char16_t c) { return c >= 0x30A1 && c <= 0x30F6 ? static_cast<char16_t>(c - 0x60) : c; }

char16_t StrokelessChar(char16_t c) {
  // An index found in one string is used in the other, so both must keep the same length and
  // order.
  constexpr std::u16string_view Stroked = u"ØøĐđĦħŁł";
  constexpr std::u16string_view Plain = u"OoDdHhLl";
  const size_t at = Stroked.find(c);
  return at != Stroked.npos ? Plain[at] : c;
}

int64_t CompareDigitsAsNumbers(std::u16string_view a, std::u16string_view b,
                               const TStringCollateFunc& collate) {
  std::u16string_view restA = a;
  std::u16string_view restB = b;
  while (!restA.empty() && !restB.empty() && IsAsciiDigit(restA[0]) == IsAsciiDigit(restB[0])) {
    const bool digits = IsAsciiDigit(restA[0]);
    const std::u16string_view runA = TakeRun(restA, digits);
    const std::u16string_view runB = TakeRun(restB, digits);
    if (const int64_t order = digits ? CompareNumbers(runA, runB) : collate(runA, runB); order != 0)
      return order;
  }
  // Texts that match run by run, such as "a01" and "a1", are decided by the collation of the
  // whole. Otherwise one rest is empty, or the two begin with different kinds of character.
  return restA.empty() && restB.empty() ? collate(a, b) : collate(restA, restB);
}

}  // namespace kiv
