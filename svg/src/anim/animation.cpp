// The value of one animation. A document time falls into an interval, there into an iteration of the simple
// duration, and there between two key times.

#include <kivsvg/anim/animation.h>

#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kiv/core/text.h>
#include <kivsvg/anim/timing.h>
#include <kivsvg/read/values.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

// Turns a document time into the text of an animated attribute. ValueAt takes the latest interval
// begun, limits the time in it to the active and the repeat duration, and converts that into an
// iteration and a progress, from which ValueOfProgress picks or blends values. Accumulation and
// transform syntax follow, and ValueOver lays the result over an underlying value. A negative
// duration means unlimited, and Begins and Ends must be sorted, as they are searched by bisection.
double CutShort(double duration, double limit) { return duration < 0 ? limit : std::min(duration, limit); }

struct TPhase {
  int Iteration = 0;
  double Progress = 0;
};

// A frozen animation shows the end of its last iteration, not the start of the next.
TPhase PhaseOf(double iterations, bool frozen) {
  // Frozen at 2 iterations gives iteration 1 with progress 1, while running at 2 gives iteration 2
  // with progress 0. A frozen 0 has no earlier iteration, so it goes on below.
  const double nearest = std::rint(iterations);
  if (frozen && nearest >= 1 && std::abs(iterations - nearest) <= SVGTimeTolerance) {
    return {kiv::Trunc(nearest - 1), 1};
  }
  double whole = 0;
  const double progress = std::modf(iterations, &whole);
  return {kiv::Trunc(whole), progress};
}

// The last of the first `count` values whose key time has come, or 0.
size_t LastReached(const TSVGAnimation& animation, size_t count, double progress) {
  size_t low = 0;
  // Key times must not decrease. `low` is reached or 0, and from `high` on nothing is reached, so
  // a count of 0 or 1 gives 0 at once.
  for (size_t high = count; high - low > 1;) {
    const size_t middle = (low + high) / 2;
    (animation.KeyTimeAt(middle) <= progress ? low : high) = middle;
  }
  return low;
}

bool TryPoint(std::string_view text, TSVGPoint& point) {
  TSVGDoubleArray numbers;
  if (!TryStrToSVGNumberList(text, numbers) || numbers.size() != 2) return false;
  point = {numbers[0], numbers[1]};
  return true;
}

// The value is a fraction of the path's length: 0.25 on a path 200 long asks for the place at 50.
bool PlaceOnPath(const TSVGPathMetrics& path, std::string_view value, TSVGPoint& position,
                 TSVGPoint& direction) {
  double fraction = 0;
  return TryStrToSVGNumber(value, fraction) &&
         path.PlaceAt(SVGClamp(fraction, 0, 1) * path.TotalLength(), position, direction);
}

TSVGPoint DirectionOfSegment(const TSVGAnimation& animation, double progress) {
  double local = 0;
  const size_t i = animation.SegmentAt(progress, local);
  const auto& values = animation.Values;
  TSVGPoint from, to;
  const bool known = i + 1 < values.size() && TryPoint(values[i], from) && TryPoint(values[i + 1], to);
  return known ? to - from : TSVGPoint{1, 0};
}

}  // namespace

double TSVGAnimation::RepeatDuration() const {
  const double duration = Dur <= 0 || RepeatCount < 0 ? SVGIndefinite : Dur * RepeatCount;
  return RepeatDur > 0 ? CutShort(duration, RepeatDur) : duration;
}

double TSVGAnimation::ActiveDurationFrom(double begin) const {
  double duration = RepeatDuration();
  const auto end = std::ranges::lower_bound(Ends, begin);
  if (end != Ends.end()) duration = CutShort(duration, *end - begin);
  // Contradicting limits are both dropped. Otherwise Min comes last and can outlast an end: a
  // duration of 6, cut to 4 by an end, becomes 5 if Min is 5.
  if (Max > 0 && Min > Max) return duration;
  if (Max > 0) duration = CutShort(duration, Max);
  return duration < 0 ? duration : std::max(duration, Min);
}

double TSVGAnimation::ActiveDuration(size_t interval) const {
  return interval < Begins.size() ? ActiveDurationFrom(Begins[interval]) : SVGIndefinite;
}

double TSVGAnimation::EndsAt() const {
  // Without begins the index wraps to the largest size_t, for which ActiveDuration gives
  // SVGIndefinite, so Begins.back() is not reached.
  const double duration = ActiveDuration(Begins.size() - 1);
  // Raised to 0, as a negative end would read as indefinite: begin -5 with duration 3 gives 0.
  return duration < 0 ? SVGIndefinite : std::max(Begins.back() + duration, 0.0);
}

bool TSVGAnimation::IntervalAt(double time, double& begin, double& activeDuration) const {
  const auto next = std::ranges::partition_point(Begins, [time](double start) { return start <= time; });
  if (next == Begins.begin()) return false;
  // A later begin replaces an earlier interval that is still running. The interval may itself be
  // over, which the caller has to check.
  begin = next[-1];
  activeDuration = ActiveDurationFrom(begin);
  return true;
}

bool TSVGAnimation::ValueAt(double time, std::string& value) const {
  // 0.7 + 0.1 - 0.7 is less than 0.1, so begins, ends and steps count as reached a moment early.
  const double reached = time + SVGTimeTolerance;
  double begin = 0, duration = 0;
  if (Values.empty() || !IntervalAt(reached, begin, duration)) return false;
  double local = reached - begin;
  const auto stopAt = [&](double limit) {
    if (limit < 0 || local < limit) return false;
    local = limit;
    return true;
  };
  const bool ended = stopAt(duration);
  if (ended && !Freeze) return false;
  // stopAt must stand before `ended`, or || would skip it. Min can make the active duration longer
  // than the repeat duration, and the time has to stop at the shorter one.
  const bool frozen = stopAt(RepeatDuration()) || ended;
  // Blended values use the exact time, as the early one would shift them. It may lie just before
  // the begin, hence the 0.
  if (!frozen && CalcMode != cmDiscrete) local = std::max(time - begin, 0.0);

  const TPhase phase = Dur > 0 ? PhaseOf(local / Dur, frozen) : TPhase();
  std::string text = Dur > 0 ? ValueOfProgress(phase.Progress) : Values.front();
  // Values 0 and 10, halfway through iteration 2, give 5 + 2 * 10 = 25. This precedes the wrapping
  // below because the sum needs bare numbers; without a sum the text stays.
  if (Accumulate && phase.Iteration > 0) {
    SVGAccumulate(ValueKind, text, ColourValue(Values.back()), phase.Iteration, text);
  }
  if (Kind == akTransform) text = kiv::Concat(TransformNames[TransformKind], "(", text, ")");
  if (Kind == akMotion && (text = MotionTransformOf(text, phase.Progress)).empty()) return false;
  value = std::move(text);
  return true;
}

double TSVGAnimation::KeyTimeAt(size_t index) const {
  const size_t count = Values.size();
  if (KeyTimes.size() == count && index < count) return KeyTimes[index];
  if (count < 2) return 0;
  // Four discrete values start at 0, 0.25, 0.5 and 0.75, which leaves the last one a share of its
  // own; otherwise they lie at 0, 1/3, 2/3 and 1.
  return static_cast<double>(index) / static_cast<double>(CalcMode == cmDiscrete ? count : count - 1);
}

size_t TSVGAnimation::SegmentAt(double progress, double& localProgress) const {
  localProgress = 0;
  if (Values.size() < 2) return 0;
  // The last value is left out, so that segment + 1 exists even at progress 1.
  const size_t segment = LastReached(*this, Values.size() - 1, progress);
  const double from = KeyTimeAt(segment), to = KeyTimeAt(segment + 1);
  // Equal key times jump to the end of the segment instead of dividing by zero.
  localProgress = from >= to ? 1 : SVGClamp((progress - from) / (to - from), 0, 1);
  return segment;
}

std::string TSVGAnimation::ValueOfProgress(double progress) const {
  if (Values.empty()) return {};
  if (Values.size() == 1 || CalcMode == cmDiscrete) {
    return ColourValue(Values[LastReached(*this, Values.size(), progress)]);
  }
  double local = 0;
  const size_t i = SegmentAt(progress, local);
  // Three values form two segments and need 8 controls; with another number of them the progress
  // stays linear.
  if (CalcMode == cmSpline && KeySplines.size() == 4 * (Values.size() - 1)) {
    const double* controls = &KeySplines[4 * i];
    local = SplineEase(controls[0], controls[1], controls[2], controls[3], local);
  }
  return SVGInterpolate(ValueKind, ColourValue(Values[i]), ColourValue(Values[i + 1]), local);
}

std::string TSVGAnimation::ColourValue(std::string_view text) const {
  const bool isCurrent = ValueKind == vkColour && Target && IsKeyword(text, "currentColor");
  return isCurrent ? SVGCurrentColorOf(*Target).ToString() : std::string(text);
}

std::string TSVGAnimation::MotionTransformOf(std::string_view value, double progress) const {
  TSVGPoint position, direction;
  if (!(HasMotionPath ? PlaceOnPath(MotionMetrics, value, position, direction) : TryPoint(value, position))) {
    return {};
  }
  // The translation comes first in the list, so the rotation turns about the moved origin.
  std::string text = kiv::Concat("translate(", position.ToString(), ")");
  if (MotionRotate == mrAngle && RotateAngle == 0) return text;

  double angle = RotateAngle;
  if (MotionRotate != mrAngle) {
    if (!HasMotionPath) direction = DirectionOfSegment(*this, progress);
    angle =
        std::atan2(direction.Y, direction.X) / RadiansPerDegree + (MotionRotate == mrAutoReverse ? 180 : 0);
  }
  return kiv::Concat(text, " rotate(", SVGFormatFloat(angle), ")");
}

std::string ValueOver(const TSVGAnimation& animation, std::string underlying, std::string_view value) {
  if (kiv::Trim(underlying).empty()) return std::string(value);
  if (animation.Kind == akTransform || animation.Kind == akMotion) {
    underlying.append(" ").append(value);
  } else if (!SVGAddValues(animation.ValueKind, underlying, value, underlying)) {
    // Values that cannot be added, such as discrete ones, replace the underlying value.
    underlying = value;
  }
  return underlying;
}

}  // namespace kivsvg
