// Animations may count their times from each other, in any order and in cycles. They are settled in passes,
// each in document order, until nothing changes; a pass visits only those whose syncbases have changed.

#include "anim/schedule.h"

#include <cmath>
#include <optional>
#include <set>

#include <kiv/core/stringmap.h>
#include <kivsvg/anim/timing.h>
#include <kivsvg/limits.h>

namespace kivsvg {
namespace {

// Counts from the first begin of the syncbase only. With a first begin of 3, a Dur of 2 and an
// offset of 1, its second repeat gives 3 + 4 + 1 = 8.
std::optional<double> SyncbaseTime(const TSVGAnimation& syncbase, const TSVGTimeEntry& entry) {
  if (syncbase.Begins.empty()) return {};
  const double duration = syncbase.ActiveDuration(0);
  double elapsed = 0;
  if (entry.Kind == teSyncEnd) {
    // A negative duration is an indefinite one, whose end never comes.
    if (duration < 0) return {};
    elapsed = duration;
  } else if (entry.Kind == teSyncRepeat) {
    elapsed = entry.RepeatIteration * syncbase.Dur;
    // A repeat counts only if the syncbase is active for that long; one that ends exactly then
    // still passes.
    if (syncbase.Dur <= 0 || (duration >= 0 && duration < elapsed)) return {};
  }
  return syncbase.FirstBegin + elapsed + entry.Offset;
}

class TScheduler {
 public:
  TScheduler(TSVGAnimationArray& animations, kiv::TDateTime wallClockBegin)
      : FAnimations(animations), FWallClockBegin(wallClockBegin), FPlans(animations.size()) {
    // All ids must be in the map before any entries are read, because an entry may name an
    // animation further down. emplace keeps the first of duplicate ids.
    for (size_t i = 0; i < animations.size(); ++i) FIndexOfId.emplace(animations[i].Element->GetID(), i);
    for (size_t i = 0; i < animations.size(); ++i) {
      FPlans[i].Begins = ReadEntries(i, "begin", true);
      FPlans[i].Ends = ReadEntries(i, "end", false);
    }
  }

  void Run() {
    std::set<std::pair<size_t, size_t>> visits;  // Of a pass to an animation.
    for (size_t i = 0; i < FPlans.size(); ++i) visits.emplace_hint(visits.end(), 0, i);
    // The set is ordered by pass, then by index, and holds each visit once, so an animation woken
    // by several syncbases is still settled once in a pass.
    for (size_t effort = 0; !visits.empty();) {
      const auto [pass, index] = visits.extract(visits.begin()).value();
      const TPlan& plan = FPlans[index];
      if (pass > 0) effort += plan.Begins.size() + plan.Ends.size() + plan.Dependants.size();
      // Some cycles never settle. An animation "a" with begin="0s; a.begin-1s" gets an earlier
      // begin at each visit: 0, -1, -2 and so on. Both limits end this, and the times reached so
      // far stay. The first pass is free of charge, so that each animation gets its visit.
      if (pass >= FPlans.size() + 2 || effort > MaxTimingEffort) break;
      if (!SettleTiming(FAnimations[index], plan)) continue;
      // A dependant further down can still join this pass. An earlier one, or the animation
      // itself, has to wait for the next.
      for (const size_t dependant : plan.Dependants)
        visits.emplace(dependant > index ? pass : pass + 1, dependant);
    }
  }

 private:
  struct TPlan {
    TSVGTimeEntryArray Begins;
    TSVGTimeEntryArray Ends;
    std::vector<size_t> Dependants;
  };

  TSVGTimeEntryArray ReadEntries(size_t index, std::string_view name, bool defaultZero) {
    TSVGTimeEntryArray entries = ReadTimeEntries(*FAnimations[index].Element, name, defaultZero);
    for (const TSVGTimeEntry& entry : entries) {
      // Records the reverse link, from the syncbase to those that wait for it. An index appears
      // once for each entry that refers to it, and an id that no animation has leaves no link.
      if (const size_t* syncbase = SyncbaseOf(entry)) FPlans[*syncbase].Dependants.push_back(index);
    }
    return entries;
  }

  const size_t* SyncbaseOf(const TSVGTimeEntry& entry) const {
    return entry.SyncId.empty() ? nullptr : kiv::FindValue(FIndexOfId, entry.SyncId);
  }

  std::optional<double> EntryTime(const TSVGTimeEntry& entry) const {
    if (entry.Kind == teOffset) return entry.Offset;
    // A default start time means that none is known. The entry then falls through to the syncbase
    // lookup, finds no id and stays unresolved.
    if (entry.Kind == teWallClock && FWallClockBegin != kiv::TDateTime()) {
      const int64_t gap = kiv::ToUnixMilliseconds(entry.WallClock) - kiv::ToUnixMilliseconds(FWallClockBegin);
      return static_cast<double>(gap) / 1000;
    }
    const size_t* syncbase = SyncbaseOf(entry);
    return syncbase ? SyncbaseTime(FAnimations[*syncbase], entry) : std::nullopt;
  }

  TSVGDoubleArray TimesOf(const TSVGTimeEntryArray& entries) const {
    TSVGDoubleArray times;
    for (const TSVGTimeEntry& entry : entries) {
      // Unresolved entries are left out for now; a later visit may supply them.
      if (const auto time = EntryTime(entry); time && std::isfinite(*time)) times.push_back(*time);
    }
    return SortedTimes(std::move(times));
  }

  // Whether anything changed.
  bool SettleTiming(TSVGAnimation& animation, const TPlan& plan) const {
    TSVGDoubleArray begins = TimesOf(plan.Begins), ends = TimesOf(plan.Ends);
    // Returning false here is what lets Run come to rest, as dependants are woken only by a
    // change.
    if (begins == animation.Begins && ends == animation.Ends) return false;
    // An empty list leaves FirstBegin stale, so SyncbaseTime has to look at Begins before it uses
    // it.
    if (!begins.empty()) animation.FirstBegin = begins.front();
    animation.Begins = std::move(begins);
    animation.Ends = std::move(ends);
    return true;
  }

  TSVGAnimationArray& FAnimations;
  kiv::TDateTime FWallClockBegin;
  std::vector<TPlan> FPlans;
  kiv::TStringMap<size_t> FIndexOfId;  // The first animation with each.
};

bool MayRestart(const TSVGAnimation& animation, double lastBegin, double begin) {
  if (animation.Restart != rsWhenNotActive) return animation.Restart == rsAlways;
  const double duration = animation.ActiveDurationFrom(lastBegin);
  // An indefinite run is never over. A begin at the very moment of the end is allowed.
  return duration >= 0 && begin >= lastBegin + duration;
}

void ApplyRestart(TSVGAnimation& animation) {
  TSVGDoubleArray kept;
  for (const double begin : animation.Begins) {
    // Each begin is held against the last one kept. With whenNotActive and runs of 3 s, begins at
    // 0, 2 and 5 leave 0 and 5. The first always stays, so FirstBegin remains right.
    if (kept.empty() || MayRestart(animation, kept.back(), begin)) kept.push_back(begin);
  }
  animation.Begins = std::move(kept);
}

}  // namespace

void ResolveTiming(TSVGAnimationArray& animations, kiv::TDateTime wallClockBegin) {
  TScheduler(animations, wallClockBegin).Run();
  // Must wait until all is settled: SettleTiming compares full lists, and a thinned one would look
  // like a change each time.
  for (TSVGAnimation& animation : animations) ApplyRestart(animation);
}

}  // namespace kivsvg
