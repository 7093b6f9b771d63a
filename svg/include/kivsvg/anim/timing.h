// Clock values, begin and end lists, key times and easing. Times are in seconds. Nothing here raises, and
// False leaves a result alone.

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/datetime.h>
#include <kivsvg/anim/values.h>

namespace kivsvg {

enum TSVGTimeEntryKind : uint8_t { teOffset, teSyncBegin, teSyncEnd, teSyncRepeat, teWallClock };

// One item of a begin or end list.
struct TSVGTimeEntry {
  TSVGTimeEntryKind Kind = teOffset;
  std::string SyncId;          // Of the animation element that it counts from.
  double Offset = 0;           // From that, or from the start of the document.
  double RepeatIteration = 0;  // The n of id.repeat(n).
  kiv::TDateTime WallClock;
};

using TSVGTimeEntryArray = std::vector<TSVGTimeEntry>;

// Such as "2.5s", "-300ms", "0.5min", "1h", "01:30" or "0:01:30.5".
bool TryStrToSVGClock(std::string_view text, double& seconds);

// Such as "2003-01-01" or "2003-01-01T12:00+02:00". With a zone, the result is in UTC.
bool TryStrToSVGWallClock(std::string_view text, kiv::TDateTime& value);

// A clock value, wallclock(...), or id.begin, id.end or id.repeat(n) with an optional signed offset. Events,
// access keys and "indefinite" fail.
bool TryStrToSVGTimeEntry(std::string_view text, TSVGTimeEntry& entry);

// The items of an attribute that can be read. With `defaultZero`, an attribute without items gives offset 0.
TSVGTimeEntryArray ReadTimeEntries(const TSVGElement& element, std::string_view name, bool defaultZero);

// One time for each of `valueCount` values; and four numbers for each step between them. Empty if invalid.
TSVGDoubleArray ReadKeyTimes(const TSVGElement& element, size_t valueCount);
TSVGDoubleArray ReadKeySplines(const TSVGElement& element, size_t valueCount);

// The key times that give an even speed. Empty if the values cannot be measured or are all the same.
TSVGDoubleArray PacedKeyTimes(TSVGValueKind kind, std::span<const std::string> values);

// The y at x = t of the cubic curve from (0, 0) to (1, 1) with two control points.
double SplineEase(double x1, double y1, double x2, double y2, double t);

// Ascending, without the times that are within SVGTimeTolerance of the one before.
inline constexpr double SVGTimeTolerance = 1e-9;
TSVGDoubleArray SortedTimes(TSVGDoubleArray times);

}  // namespace kivsvg
