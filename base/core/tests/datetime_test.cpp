#include <kiv/core/datetime.h>

#include <gtest/gtest.h>

#include <cmath>

#include <kiv/core/errors.h>

namespace kiv {
namespace {

std::string Reread(std::string_view text) {
  TDateTime value;
  return TryParseDateTime(text, value) ? DateTimeToText(value) : "refused";
}

TEST(DateTime, BeforeDayZeroTheFractionCountsForwards) {
  EXPECT_EQ(EncodeDateTime({1899, 12, 29, 6}).Days, -1.25);
  EXPECT_EQ(EncodeDate(1970, 1, 1).Days, 25'569);
  EXPECT_EQ(Combine({-1}, {0.25}).Days, -1.25);
  EXPECT_EQ(AddMilliseconds({-1.75}, MillisecondsPerDay / 2).Days, 0.25);
  EXPECT_LT(TDateTime{-1.25}, TDateTime{-1.75});
}

TEST(DateTime, EveryMillisecondSurvivesAtBothEndsOfTheRange) {
  for (const int year : {1, 1899, 9999}) {
    for (int millisecond = 0; millisecond < 1000; ++millisecond) {
      const TDateTimeParts parts{year, 12, 31, 23, 59, 59, millisecond};
      ASSERT_EQ(DecodeDateTime(EncodeDateTime(parts)), parts);
    }
  }
}

TEST(DateTime, RoundingCarriesIntoTheNextDayAndWildValuesAreClampedButNeverWritten) {
  EXPECT_EQ(DateTimeToText({0.9999999999}), "1899-12-31T00:00:00.000");
  EXPECT_EQ(DecodeDateTime({1e300}).Year, 9999);
  EXPECT_EQ(DecodeDateTime({NAN}).Year, 1899);
  const TDateTime first = EncodeDateTime({1, 1, 1});
  const TDateTime last = EncodeDateTime({9999, 12, 31, 23, 59, 59, 999});
  EXPECT_EQ(DateTimeToText(first), "0001-01-01T00:00:00.000");
  EXPECT_EQ(DateTimeToText(last), "9999-12-31T23:59:59.999");
  for (const double wild : {1e9, 1e300, double{NAN}, double{INFINITY}, first.Days - 1, last.Days + 1e-7}) {
    EXPECT_FALSE(IsWithinCalendar({wild})) << wild;
    EXPECT_THROW(DateTimeToText({wild}), EConvertError) << wild;
  }
  try {
    DateToText({1e9});
    ADD_FAILURE() << "1e9 was written";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "The moment 1e+09 (in days since 1899-12-30) is outside the years 1 to 9999");
  }
}

TEST(DateTime, ReadsIsoTextAndRefusesImpossibleMoments) {
  EXPECT_EQ(Reread("2024-02-29"), "2024-02-29T00:00:00.000");
  EXPECT_EQ(Reread("2024-05-01 14:03:59.123999"), "2024-05-01T14:03:59.123");
  EXPECT_EQ(Reread("2024-05-01T01:00:00.5+02:30"), "2024-04-30T22:30:00.500");
  for (const char* bad :
       {"2023-02-29", "0000-01-01", "2024-05-01T24:00", "2024-05-01T", "2024-05-01T10:00:00.", "2024-5-1"}) {
    EXPECT_EQ(Reread(bad), "refused") << bad;
  }
  EXPECT_THROW(EncodeTime(0, 60), EConvertError);
}

}  // namespace
}  // namespace kiv
