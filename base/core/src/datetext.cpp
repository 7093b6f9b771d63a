#include <fmt/core.h>

#include <kiv/core/datetime.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

// Takes the fields of ISO 8601 text off its front.
class TFieldReader {
 public:
  explicit TFieldReader(std::string_view text) : FRest(text) {}

  bool AtEnd() const { return FRest.empty(); }

  bool Skip(char c) {
    if (!FRest.starts_with(c)) return false;
    FRest.remove_prefix(1);
    return true;
  }

  bool ReadDate(TDateTimeParts& parts) {
    return ReadDigits(4, parts.Year) && Skip('-') && ReadDigits(2, parts.Month) && Skip('-') &&
           ReadDigits(2, parts.Day);
  }

  bool ReadTime(TDateTimeParts& parts) {
    if (!ReadDigits(2, parts.Hour) || !Skip(':') || !ReadDigits(2, parts.Minute)) return false;
    if (!Skip(':')) return true;
    return ReadDigits(2, parts.Second) && (!Skip('.') || ReadFraction(parts.Millisecond));
  }

  // Reads how far the time is ahead of UTC, if the text says so.
  bool ReadZone(int& minutesAhead) {
    if (AtEnd() || Skip('Z')) return true;
    const bool behind = Skip('-');
    int hours = 0;
    int minutes = 0;
    if ((!behind && !Skip('+')) || !ReadDigits(2, hours)) return false;
    if ((Skip(':') || !AtEnd()) && !ReadDigits(2, minutes)) return false;
    minutesAhead = (behind ? -1 : 1) * (hours * 60 + minutes);
    return hours < 24 && minutes < 60;
  }

 private:
  bool ReadDigits(int count, int& value) {
    for (value = 0; count > 0; --count) {
      if (AtEnd() || !IsAsciiDigit(FRest[0])) return false;
      value = value * 10 + (FRest[0] - '0');
      FRest.remove_prefix(1);
    }
    return true;
  }

  bool ReadFraction(int& milliseconds) {
    int weight = 100;
    for (int digit = 0; ReadDigits(1, digit); weight /= 10) milliseconds += digit * weight;
    return weight < 100;
  }

  std::string_view FRest;
};

}  // namespace

std::string DateToText(TDate value) {
  CheckWithinCalendar({value.Days});
  const TDateTimeParts parts = DecodeDateTime({value.Days});
  return fmt::format("{:04}-{:02}-{:02}", parts.Year, parts.Month, parts.Day);
}

std::string TimeToText(TTime value, TTimePrecision precision) {
  const TDateTimeParts parts = DecodeDateTime({value.Days});
  if (precision == tpSeconds) return fmt::format("{:02}:{:02}:{:02}", parts.Hour, parts.Minute, parts.Second);
  return fmt::format("{:02}:{:02}:{:02}.{:03}", parts.Hour, parts.Minute, parts.Second, parts.Millisecond);
}

std::string DateTimeToText(TDateTime value, char separator, TTimePrecision precision) {
  CheckWithinCalendar(value);
  return DateToText(DateOf(value)) + separator + TimeToText(TimeOf(value), precision);
}

bool TryParseTime(std::string_view text, TTime& value) {
  TFieldReader reader(text);
  TDateTimeParts parts;
  TDateTime moment;
  if (!reader.ReadTime(parts) || !reader.AtEnd() || !TryEncodeDateTime(parts, moment)) return false;
  value = TimeOf(moment);
  return true;
}

bool TryParseDateTime(std::string_view text, TDateTime& value) {
  TFieldReader reader(text);
  TDateTimeParts parts;
  if (!reader.ReadDate(parts)) return false;

  int minutesAhead = 0;
  const bool hasTime = reader.Skip('T') || reader.Skip(' ');
  if (hasTime && !(reader.ReadTime(parts) && reader.ReadZone(minutesAhead))) return false;

  TDateTime moment;
  if (!reader.AtEnd() || !TryEncodeDateTime(parts, moment)) return false;
  value = AddMilliseconds(moment, minutesAhead * int64_t{-60'000});
  return true;
}

}  // namespace kiv
