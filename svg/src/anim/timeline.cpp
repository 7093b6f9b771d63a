#include <kivsvg/anim/timeline.h>

#include <cmath>
#include <map>
#include <ranges>

#include <kiv/core/format.h>
#include <kiv/core/text.h>
#include <kivsvg/anim/timing.h>
#include <kivsvg/limits.h>

#include "anim/elements.h"
#include "anim/schedule.h"

namespace kivsvg {
namespace {

// The bytes that an animation has read or holds, even if it is then of no use. Many small elements can
// multiply one large base value or motion path.
size_t CostOf(const TSVGAnimation& animation) {
  const size_t motionPoints = animation.MotionMetrics.Points.size();
  size_t bytes =
      sizeof animation + animation.BaseValue.size() + motionPoints * (sizeof(TSVGPoint) + sizeof(double));
  if (animation.Kind == akMotion) bytes += MotionPathReference(*animation.Element).size();
  for (const std::string& value : animation.Values) bytes += sizeof(std::string) + value.size();
  return bytes;
}

TSVGAnimationArray Collect(const TSVGDocument& document) {
  TSVGAnimationArray animations;
  if (!document.Root()) return animations;
  size_t bytes = 0;
  for (const TSVGElement& element : document.Root()->Subtree()) {
    TSVGAnimation animation;
    const bool usable = ReadAnimation(element, animation);
    if (animation.Target && (bytes += CostOf(animation)) > MaxTimelineBytes) break;
    if (usable) animations.push_back(std::move(animation));
  }
  return animations;
}

double LatestEnd(const TSVGAnimationArray& animations) {
  double latest = 0;
  for (const TSVGAnimation& animation : animations) {
    const double end = animation.EndsAt();
    if (end < 0) return SVGIndefinite;
    latest = std::max(latest, end);
  }
  return latest;
}

bool AnimatesColor(const TSVGAnimation& animation) { return animation.AttributeName == "color"; }

void WriteBase(const TSVGAnimation& animation) {
  if (animation.HadBase) {
    animation.Target->SetAttribute(animation.AttributeName, animation.BaseValue);
  } else {
    animation.Target->RemoveAttribute(animation.AttributeName);
  }
}

// Adds the times at which one interval of a discrete animation goes from a value to the next, or back to the
// first.
void AppendSteps(TSVGDoubleArray& times, const TSVGAnimation& animation, double begin, double duration) {
  if (animation.Values.size() < 2) return;
  const double firstIteration = std::max(std::floor(-begin / animation.Dur), 0.0);
  const auto keys = std::views::iota(size_t{0}, animation.Values.size());
  for (double i = 0; times.size() < MaxChangeTimes; ++i) {
    const auto offsetOf = [&](size_t key) {
      return (animation.KeyTimeAt(key) + (firstIteration + i)) * animation.Dur;
    };
    const size_t before = times.size();
    auto key = std::ranges::partition_point(keys, [&](size_t k) { return begin + offsetOf(k) < 0; });
    for (; key != keys.end() && offsetOf(*key) < duration; ++key) times.push_back(begin + offsetOf(*key));

    // Only the first iteration can have all its steps before time 0; any other without steps is past the end.
    if (i > 0 && times.size() == before) break;
  }
}

}  // namespace

TSVGTimeline::TSVGTimeline(TSVGDocument& document, kiv::TDateTime wallClockBegin)
    : FDocument(document), FAnimations(Collect(document)) {
  ResolveTiming(FAnimations, wallClockBegin);
  std::erase_if(FAnimations, [](const TSVGAnimation& animation) { return animation.Begins.empty(); });
  FDuration = LatestEnd(FAnimations);
  FormGroups();
}

void TSVGTimeline::FormGroups() {
  std::map<std::pair<const TSVGElement*, std::string_view>, size_t> groupOf;
  for (size_t i = 0; i < FAnimations.size(); ++i) {
    const auto [entry, isNew] =
        groupOf.try_emplace({FAnimations[i].Target, FAnimations[i].AttributeName}, FGroups.size());
    if (isNew) FGroups.emplace_back();
    FGroups[entry->second].push_back(i);
  }
  std::ranges::stable_partition(FGroups, [&](const TGroup& group) { return AnimatesColor(HeadOf(group)); });
}

const TSVGAnimation& TSVGTimeline::GetAnimation(int index) const {
  if (index < 0 || index >= Count()) throw ESVGAnim(kiv::Format(SErrAnimationIndexOutOfRange, index));
  return FAnimations[index];
}

// Later animations replace or add to earlier ones. Motion is a layer of its own, which goes in front.
bool TSVGTimeline::GroupValue(const TGroup& group, double time, std::string& value) const {
  std::string running = HeadOf(group).BaseValue, motion, own;
  bool inEffect = false;
  for (const size_t index : group) {
    const TSVGAnimation& animation = FAnimations[index];
    if (!animation.ValueAt(time, own)) continue;
    std::string& layer = animation.Kind == akMotion ? motion : running;
    layer = animation.Additive ? ValueOver(animation, std::move(layer), own) : own;
    inEffect = true;
  }
  if (!inEffect) return false;
  value = motion.empty() ? running : kiv::Trim(running).empty() ? motion : kiv::Concat(motion, " ", running);
  return true;
}

void TSVGTimeline::Seek(double time) {
  // A currentColor among the values of `color` must not see what the last seek left.
  for (const TGroup& group : FGroups) {
    if (AnimatesColor(HeadOf(group))) WriteBase(HeadOf(group));
  }
  std::string value;
  for (const TGroup& group : FGroups) {
    const TSVGAnimation& head = HeadOf(group);
    if (GroupValue(group, time, value)) {
      head.Target->SetAttribute(head.AttributeName, value);
    } else {
      WriteBase(head);
    }
  }
}

void TSVGTimeline::Reset() {
  for (const TGroup& group : FGroups) WriteBase(HeadOf(group));
}

TSVGDoubleArray TSVGTimeline::ChangeTimes() const {
  if (!IsAnimated()) return {};
  TSVGDoubleArray times{0.0};
  for (const TSVGAnimation& animation : FAnimations) {
    for (const double begin : animation.Begins) {
      if (begin >= 0) times.push_back(begin);
      const double duration = animation.ActiveDurationFrom(begin);
      if (duration < 0 || begin + duration < 0) continue;
      times.push_back(begin + duration);
      if (animation.CalcMode == cmDiscrete && animation.Dur > 0)
        AppendSteps(times, animation, begin, duration);
    }
  }
  return SortedTimes(std::move(times));
}

}  // namespace kivsvg
