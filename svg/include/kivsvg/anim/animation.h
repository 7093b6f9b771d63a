// One animation element, read once, and its value at any time. Nothing here raises.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/anim/values.h>
#include <kivsvg/geom.h>

namespace kivsvg {

// set, animate, animateColor, animateTransform and animateMotion.
enum TSVGAnimationKind : uint8_t { akSet, akAnimate, akColour, akTransform, akMotion };
enum TSVGCalcMode : uint8_t { cmDiscrete, cmLinear, cmPaced, cmSpline };
enum TSVGMotionRotate : uint8_t { mrAngle, mrAuto, mrAutoReverse };
enum TSVGRestart : uint8_t { rsAlways, rsWhenNotActive, rsNever };

// A duration or a count without an end.
inline constexpr double SVGIndefinite = -1;

// Borrows its elements. Times are in seconds; a progress runs from 0 to 1 through one simple duration.
struct TSVGAnimation {
  const TSVGElement* Element = nullptr;
  TSVGElement* Target = nullptr;
  TSVGAnimationKind Kind = akAnimate;
  std::string AttributeName;
  TSVGValueKind ValueKind = vkDiscrete;
  std::string BaseValue;  // The target's attribute when this was read.
  bool HadBase = false;
  std::vector<std::string> Values;
  TSVGDoubleArray KeyTimes;    // Empty for even spacing.
  TSVGDoubleArray KeySplines;  // Four numbers for each segment, or none.
  TSVGCalcMode CalcMode = cmLinear;
  TSVGDoubleArray Begins;  // These three are filled by the timeline. The lists ascend.
  TSVGDoubleArray Ends;
  double FirstBegin = 0;
  double Dur = SVGIndefinite;
  double RepeatCount = 1;
  double RepeatDur = 0;  // These three are 0 unless they were given.
  double Min = 0;
  double Max = 0;
  TSVGRestart Restart = rsAlways;
  bool Freeze = false;
  bool Additive = false;
  bool Accumulate = false;
  TSVGTransformKind TransformKind = tkTranslate;
  TSVGPathMetrics MotionMetrics;
  bool HasMotionPath = false;  // Then the values are fractions of its length.
  TSVGMotionRotate MotionRotate = mrAngle;
  double RotateAngle = 0;

  // The length of all repeats; and that of an interval, once its end, min and max have had their say. Each
  // may be SVGIndefinite, as it is for an interval that does not exist.
  double RepeatDuration() const;
  double ActiveDurationFrom(double begin) const;
  double ActiveDuration(size_t interval) const;

  // The end of the last interval, but no earlier than 0; or SVGIndefinite.
  double EndsAt() const;

  // The latest interval that has begun at `time`. False if there is none.
  bool IntervalAt(double time, double& begin, double& activeDuration) const;

  // The text that the animation contributes at a document time. False if it has no effect then.
  bool ValueAt(double time, std::string& value) const;

  // The progress at which a value is reached.
  double KeyTimeAt(size_t index) const;

  // The index of the value that a progress starts from, and how far it is towards the next.
  size_t SegmentAt(double progress, double& localProgress) const;

  std::string ValueOfProgress(double progress) const;

  // The text itself, unless it is a currentColor, which is looked up now.
  std::string ColourValue(std::string_view text) const;

  // The transform list for a value of animateMotion; empty if there is no such place.
  std::string MotionTransformOf(std::string_view value, double progress) const;
};

using TSVGAnimationArray = std::vector<TSVGAnimation>;

// False, leaving `animation` alone, unless it is an animation element with a target and usable values.
bool TryReadAnimation(const TSVGElement& element, TSVGAnimation& animation);

// The element that its href names, or without one its parent. May be null.
TSVGElement* AnimationTarget(const TSVGElement& element);

// The data of the path that an mpath child names, or empty text.
std::string_view MotionPathReference(const TSVGElement& element);

// What an additive animation makes of the value beneath it.
std::string ValueOver(const TSVGAnimation& animation, std::string underlying, std::string_view value);

}  // namespace kivsvg
