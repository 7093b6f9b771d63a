// Every calculation goes through milliseconds since 1970, which, unlike day numbers, grow evenly with time.

#include <kiv/core/datetime.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <kiv/core/arithmetic.h>
#include <kiv/core/errors.h>
#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>

namespace kiv {
namespace {

namespace chrono = std::chrono;

constexpr int64_t UnixEpochDay = 25'569;

// The first and the last millisecond of the years 1 to 9999.
constexpr int64_t FirstMoment = -62'135'596'800'000;
constexpr int64_t LastMoment = 253'402'300'799'999;

// The day number as it would be if the fraction always counted away from the past.
double EvenDays(double days) { return days < 0 ? 2 * std::trunc(days) - days : days; }

bool IsWithin(int value, int first, int last) { return value >= first && value <= last; }

// Not yet clamped; a day beyond the range of int32_t counts as its end.
int64_t UnclampedMilliseconds(TDateTime value) {
  const int64_t day = Trunc<int32_t>(value.Days);
  const int64_t time = Round<int32_t>(std::abs(value.Days - std::trunc(value.Days)) * MillisecondsPerDay);
  return (day - UnixEpochDay) * MillisecondsPerDay + time;
}

}  // namespace

std::partial_ordering TDateTime::operator<=>(const TDateTime& other) const {
  return EvenDays(Days) <=> EvenDays(other.Days);
}

int64_t ToUnixMilliseconds(TDateTime value) {
  return std::clamp(UnclampedMilliseconds(value), FirstMoment, LastMoment);
}

bool IsWithinCalendar(TDateTime value) {
  if (!std::isfinite(value.Days)) return false;
  const int64_t moment = UnclampedMilliseconds(value);
  return moment >= FirstMoment && moment <= LastMoment;
}

void CheckWithinCalendar(TDateTime value) {
  if (!IsWithinCalendar(value)) {
    throw EConvertError(Format("The moment %s (in days since 1899-12-30) is outside the years 1 to 9999",
                               FloatToText(value.Days)));
  }
}

TDateTime FromUnixMilliseconds(int64_t milliseconds) {
  const auto day = static_cast<double>(FloorDiv(milliseconds, MillisecondsPerDay) + UnixEpochDay);
  const double time = static_cast<double>(FloorMod(milliseconds, MillisecondsPerDay)) / MillisecondsPerDay;
  return {day < 0 ? day - time : day + time};
}

TDateTime AddMilliseconds(TDateTime value, int64_t milliseconds) {
  constexpr int64_t Span = LastMoment - FirstMoment;
  return FromUnixMilliseconds(ToUnixMilliseconds(value) + std::clamp(milliseconds, -Span, Span));
}

bool TryEncodeDateTime(const TDateTimeParts& parts, TDateTime& value) {
  if (!IsWithin(parts.Year, 1, 9999) || !IsWithin(parts.Month, 1, 12) || !IsWithin(parts.Day, 1, 31) ||
      !IsWithin(parts.Hour, 0, 23) || !IsWithin(parts.Minute, 0, 59) || !IsWithin(parts.Second, 0, 59) ||
      !IsWithin(parts.Millisecond, 0, 999)) {
    return false;
  }
  const chrono::year_month_day date = chrono::year(parts.Year) / parts.Month / parts.Day;
  if (!date.ok()) return false;

  const int64_t time = ((parts.Hour * 60 + parts.Minute) * 60 + parts.Second) * 1000 + parts.Millisecond;
  value = FromUnixMilliseconds(chrono::sys_days(date).time_since_epoch().count() * MillisecondsPerDay + time);
  return true;
}

TDateTime EncodeDateTime(const TDateTimeParts& parts) {
  TDateTime value;
  if (!TryEncodeDateTime(parts, value)) {
    throw EConvertError(Format("%04d-%02d-%02d %02d:%02d:%02d.%03d is not a valid date and time", parts.Year,
                               parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second,
                               parts.Millisecond));
  }
  return value;
}

TDate EncodeDate(int year, int month, int day) { return {EncodeDateTime({year, month, day}).Days}; }

TTime EncodeTime(int hour, int minute, int second, int millisecond) {
  return {
      EncodeDateTime({.Hour = hour, .Minute = minute, .Second = second, .Millisecond = millisecond}).Days};
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  const int64_t moment = ToUnixMilliseconds(value);
  const chrono::year_month_day date{chrono::sys_days(chrono::days(FloorDiv(moment, MillisecondsPerDay)))};
  const auto time = static_cast<int>(FloorMod(moment, MillisecondsPerDay));
  return {.Year = static_cast<int>(date.year()),
          .Month = static_cast<int>(static_cast<unsigned>(date.month())),
          .Day = static_cast<int>(static_cast<unsigned>(date.day())),
          .Hour = time / 3'600'000,
          .Minute = time / 60'000 % 60,
          .Second = time / 1000 % 60,
          .Millisecond = time % 1000};
}

TDate DateOf(TDateTime value) {
  return {static_cast<double>(FloorDiv(ToUnixMilliseconds(value), MillisecondsPerDay) + UnixEpochDay)};
}

TTime TimeOf(TDateTime value) {
  return {static_cast<double>(FloorMod(ToUnixMilliseconds(value), MillisecondsPerDay)) / MillisecondsPerDay};
}

TDateTime Combine(TDate date, TTime time) {
  return AddMilliseconds({std::trunc(date.Days)}, Round<int64_t>(time.Days * MillisecondsPerDay));
}

TDateTime NowUtc() {
  return FromUnixMilliseconds(chrono::system_clock::now().time_since_epoch() / chrono::milliseconds(1));
}

TDateTime Now() {
  const TDateTime utc = NowUtc();
  const std::time_t seconds = ToUnixMilliseconds(utc) / 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  return AddMilliseconds(utc, local.tm_gmtoff * 1000);
}

}  // namespace kiv
