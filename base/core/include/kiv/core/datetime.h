// Dates and times as day numbers, in the Gregorian calendar, without a time zone.
//
// Day 0 is 1899-12-30 and the fraction is the time of day. Before day 0 the fraction still counts forwards:
// -1.25 is 06:00 on 1899-12-29. So use AddMilliseconds and the comparisons here, not arithmetic on Days.
// Everything is exact to the millisecond from year 1 to year 9999.

#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv {

inline constexpr int64_t MillisecondsPerDay = 86'400'000;

struct TDate {
  double Days = 0;  // Whole days.
  auto operator<=>(const TDate&) const = default;
};

struct TTime {
  double Days = 0;  // The fraction of a day.
  auto operator<=>(const TTime&) const = default;
};

struct TDateTime {
  double Days = 0;
  bool operator==(const TDateTime&) const = default;
  std::partial_ordering operator<=>(const TDateTime& other) const;  // Earlier is less.
};

struct TDateTimeParts {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;

  bool operator==(const TDateTimeParts&) const = default;
};

// False if there is no such moment in the years 1 to 9999.
bool TryEncodeDateTime(const TDateTimeParts& parts, TDateTime& value);

// These raise EConvertError instead.
TDateTime EncodeDateTime(const TDateTimeParts& parts);
TDate EncodeDate(int year, int month, int day);
TTime EncodeTime(int hour, int minute, int second = 0, int millisecond = 0);

// Rounds to the millisecond. A value outside the years 1 to 9999 gives their first or last moment.
TDateTimeParts DecodeDateTime(TDateTime value);

TDate DateOf(TDateTime value);
TTime TimeOf(TDateTime value);
TDateTime Combine(TDate date, TTime time = {});

// Milliseconds since 1970-01-01, and the reverse. A value outside the years 1 to 9999 gives their first or
// last moment.
int64_t ToUnixMilliseconds(TDateTime value);
TDateTime FromUnixMilliseconds(int64_t milliseconds);

TDateTime AddMilliseconds(TDateTime value, int64_t milliseconds);

// False for a value outside the years 1 to 9999, NaN and the infinities among them. The second function
// raises EConvertError instead, naming the value.
bool IsWithinCalendar(TDateTime value);
void CheckWithinCalendar(TDateTime value);

// The present, in local time and in UTC.
TDateTime Now();
TDateTime NowUtc();

enum TTimePrecision : uint8_t { tpSeconds, tpMilliseconds };

// ISO 8601: "2024-05-01", "14:03:59.250", and the two joined by `separator`. A date outside the years 1 to
// 9999 raises EConvertError, since its text would name another day.
std::string DateToText(TDate value);
std::string TimeToText(TTime value, TTimePrecision precision = tpMilliseconds);
std::string DateTimeToText(TDateTime value, char separator = 'T', TTimePrecision precision = tpMilliseconds);

// Reads "hh:mm", "hh:mm:ss" or that with a fraction, of which three digits count.
bool TryParseTime(std::string_view text, TTime& value);

// Reads "yyyy-mm-dd", alone or followed by "T" or a blank and a time. The time may end in "Z", "+hh" or
// "+hh:mm" (or with "-"); then the result is in UTC.
bool TryParseDateTime(std::string_view text, TDateTime& value);

}  // namespace kiv
