// The times of SVG 1.1 section 19.2.8: clock values, wall-clock values, and the items of begin and end lists.

#include <kivsvg/anim/timing.h>

#include <cmath>
#include <optional>

#include <kiv/core/arithmetic.h>
#include <kivsvg/read/values.h>
#include <kivsvg/types/scanner.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

using TSeconds = std::optional<double>;

// The empty unit makes a bare number count as seconds.
constexpr std::pair<std::string_view, double> SecondsPerUnit[] = {
    {"", 1}, {"s", 1}, {"ms", 0.001}, {"min", 60}, {"h", 3600}};

// Takes a leading sign off `text` and gives 1 or -1; 0 if there is none.
int TakeSign(std::string_view& text) {
  if (!text.starts_with('+') && !text.starts_with('-')) return 0;
  const int sign = text.front() == '-' ? -1 : 1;
  text.remove_prefix(1);
  return sign;
}

// What follows the number must be a unit in full, so "1.5min" gives 90 and "1.5minutes" gives
// nothing.
TSeconds ReadTimeCount(std::string_view text) {
  TSVGScanner scanner(text);
  double count = 0;
  if (!scanner.ScanNumber(count)) return {};
  for (const auto& [unit, seconds] : SecondsPerUnit) {
    if (scanner.Rest() == unit) return count * seconds;
  }
  return {};
}

// Each part multiplies what came before by 60, so two parts are minutes and seconds and three
// start with hours: "02:30:03" gives (2 * 60 + 30) * 60 + 3 = 9003. No part has an upper limit
// here.
TSeconds ReadClockFace(std::string_view text) {
  const auto parts = SplitOn(text, ':');
  if (parts.size() > 3) return {};
  double seconds = 0;
  for (const std::string_view& part : parts) {
    double number = 0;
    if (!TryStrToSVGNumber(part, number) || number < 0) return {};
    // Only the last part may have a fraction. It is known by its address, so the loop must go by
    // reference; a copy would never match.
    if (&part != &parts.back() && number != std::trunc(number)) return {};
    seconds = seconds * 60 + number;
  }
  return seconds;
}

// With the separators gone, the "-" of a date can't be read as a minus sign. The result of the
// list reader is dropped, so callers must check the count before they index.
TSVGDoubleArray NumbersBetween(std::string_view text, std::string_view separator) {
  TSVGDoubleArray numbers;
  TryStrToSVGNumberList(kiv::ReplaceAll(text, separator, " "), numbers);
  return numbers;
}

// Takes an offset such as "+02:00" off the end of a time of day.
TSeconds TakeZone(std::string_view& time) {
  const size_t sign = time.find_last_of("+-");
  // No sign means no offset, which is 0 and not a failure.
  if (sign == time.npos) return 0;
  const TSVGDoubleArray zone = NumbersBetween(time.substr(sign + 1), ":");
  if (zone.size() != 2 || zone[0] > 99 || zone[1] > 99) return {};
  // "-05:30" gives -60 * (5 * 60 + 30) = -19800. The sign is read before the next line cuts it
  // off.
  const double seconds = (time[sign] == '-' ? -60 : 60) * (zone[0] * 60 + zone[1]);
  time = time.substr(0, sign);
  return seconds;
}

// Gives seconds from midnight in universal time. "00:30+02:00" is 1800 - 7200 = -5400, so the
// result may lie outside the day.
TSeconds ReadTimeOfDay(std::string_view text, bool mayHaveZone) {
  // This has to come first, as it shortens `text` to the bare time.
  const TSeconds zone = mayHaveZone ? TakeZone(text) : 0;
  TSVGDoubleArray time = NumbersBetween(text, ":");
  if (time.size() == 2) time.push_back(0);
  // The size is tested before the minimum, which an empty array doesn't have.
  if (!zone || time.size() != 3 || std::ranges::min(time) < 0) return {};
  if (time[0] > 24 || time[1] > 59 || time[2] >= 60) return {};
  return time[0] * 3600 + time[1] * 60 + time[2] - *zone;
}

// Cuts `text` at the first `mark`, of which neither half keeps anything.
bool Cut(std::string_view text, std::string_view mark, std::string_view& before, std::string_view& after) {
  // `text` is a copy of the caller's view, so a caller may pass the same variable as source and as
  // one of the halves. Without a mark both halves stay as they were.
  const size_t at = text.find(mark);
  if (at == text.npos) return false;
  before = text.substr(0, at);
  after = text.substr(at + mark.size());
  return true;
}

bool ReadSyncbase(TSVGTimeEntryKind kind, std::string_view id, std::string_view offset,
                  TSVGTimeEntry& entry) {
  // The entry is filled step by step, so a failure further down leaves it half written;
  // TryStrToSVGTimeEntry reads into a scratch entry for this reason.
  if (id.empty() || id.find_first_of(WhiteSpace) != id.npos) return false;
  entry.Kind = kind;
  entry.SyncId = id;
  offset = kiv::Trim(offset);
  if (offset.empty()) return true;
  const int sign = TakeSign(offset);
  // An offset after a syncbase needs its sign: "a.begin + 2s" is fine, "a.begin 2s" is not. Blanks
  // after the sign are trimmed by the clock reader.
  if (sign == 0 || !TryStrToSVGClock(offset, entry.Offset)) return false;
  entry.Offset *= sign;
  return true;
}

bool ReadTimeEntry(std::string_view text, TSVGTimeEntry& entry) {
  constexpr std::string_view WallClock = "wallclock(";
  std::string_view id, argument, rest;
  if (Cut(text, ".begin", id, rest)) return ReadSyncbase(teSyncBegin, id, rest, entry);
  if (Cut(text, ".repeat(", id, rest)) {
    return Cut(rest, ")", argument, rest) && TryStrToSVGNumber(argument, entry.RepeatIteration) &&
           entry.RepeatIteration >= 1 && ReadSyncbase(teSyncRepeat, id, rest, entry);
  }
  if (text.starts_with(WallClock)) {
    entry.Kind = teWallClock;
    return Cut(text.substr(WallClock.size()), ")", argument, rest) &&
           TryStrToSVGWallClock(argument, entry.WallClock);
  }
  if (Cut(text, ".end", id, rest)) return ReadSyncbase(teSyncEnd, id, rest, entry);
  // Whatever has none of the forms above must be a plain offset. Words such as "indefinite" fail
  // here.
  return TryStrToSVGClock(text, entry.Offset);
}

}  // namespace

bool TryStrToSVGClock(std::string_view text, double& seconds) {
  text = kiv::Trim(text);
  const bool negative = TakeSign(text) < 0;
  // The sign is already off, so both readers see a bare value. "-1:30" becomes -90.
  const TSeconds value = kiv::Contains(text, ':') ? ReadClockFace(text) : ReadTimeCount(text);
  if (!value || !std::isfinite(*value)) return false;
  seconds = negative ? -*value : *value;
  return true;
}

bool TryStrToSVGWallClock(std::string_view text, kiv::TDateTime& value) {
  text = kiv::Trim(text);
  const bool universal = kiv::EndsWithText(text, "Z");
  // After a "Z" no numeric offset may follow, hence `!universal` below.
  if (universal) text.remove_suffix(1);

  std::string_view timeText;
  // Cuts `text` down to the date, which the next statement relies on. Without a "T" the time is
  // midnight.
  const TSeconds time = Cut(text, "T", text, timeText) ? ReadTimeOfDay(timeText, !universal) : 0;
  const TSVGDoubleArray date = NumbersBetween(text, "-");
  kiv::TDateTime midnight;
  if (!time || date.size() != 3 ||
      !kiv::TryEncodeDateTime({kiv::Round(date[0]), kiv::Round(date[1]), kiv::Round(date[2])}, midnight)) {
    return false;
  }
  // A negative time, or one of a day or more, moves the date along with it: -5400 s lands at 22:30
  // on the day before.
  value = kiv::AddMilliseconds(midnight, kiv::Round(*time * 1000));
  return true;
}

bool TryStrToSVGTimeEntry(std::string_view text, TSVGTimeEntry& entry) {
  TSVGTimeEntry read;
  if (!ReadTimeEntry(kiv::Trim(text), read)) return false;
  entry = std::move(read);
  return true;
}

TSVGTimeEntryArray ReadTimeEntries(const TSVGElement& element, std::string_view name, bool defaultZero) {
  const auto items = SplitValueList(element.GetAttribute(name));
  TSVGTimeEntryArray entries;
  // The default is for a missing or empty list only. A list whose items all fail, such as
  // "indefinite", stays empty, and the animation then has no begin of its own.
  if (items.empty() && defaultZero) entries.emplace_back();
  for (const std::string_view item : items) {
    // An unreadable item is skipped without harm to the others.
    if (TSVGTimeEntry entry; TryStrToSVGTimeEntry(item, entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

// Sorts and thins the times in place. Each is compared with the last one kept, not with its
// neighbour: with a tolerance of e, the times 0, 0.6e and 1.2e leave 0 and 1.2e. NaN would break
// the sort, so callers must keep it out.
TSVGDoubleArray SortedTimes(TSVGDoubleArray times) {
  std::ranges::sort(times);
  size_t kept = 0;
  for (const double time : times) {
    if (kept == 0 || static_cast<long double>(time) - times[kept - 1] > SVGTimeTolerance)
      times[kept++] = time;
  }
  times.resize(kept);
  return times;
}

}  // namespace kivsvg
