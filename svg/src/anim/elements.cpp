// From an animation element to a TSVGAnimation.

#include "anim/elements.h"

#include <kivsvg/anim/timing.h>
#include <kivsvg/dom.h>
#include <kivsvg/path.h>

#include "attributes.h"

namespace kivsvg {
namespace {

using TValues = std::vector<std::string>;

// TryExactKeyword gets just a table and an enum variable, so the order of each of these tables has
// to match that of its enum.
constexpr std::string_view Tags[] = {"set", "animate", "animateColor", "animateTransform", "animateMotion"};
constexpr std::string_view CalcModes[] = {"discrete", "linear", "paced", "spline"};
constexpr std::string_view Restarts[] = {"always", "whenNotActive", "never"};
constexpr double MotionTolerance = 0.25;

// Reads through `Element`, which must be set by then. The view is into the attribute, so it must
// not outlive a change to it.
std::string_view Setting(const TSVGAnimation& animation, std::string_view name) {
  return kiv::Trim(animation.Element->GetAttribute(name));
}

// Copies the items, since the animation keeps them while attributes are being rewritten.
TValues ListSetting(const TSVGAnimation& animation, std::string_view name) {
  const auto items = SplitValueList(Setting(animation, name));
  return {items.begin(), items.end()};
}

// Missing, unreadable, zero and negative times all give `fallback`. So dur="0s" and
// dur="indefinite" both end as the SVGIndefinite that ReadTiming passes.
double PositiveClock(const TSVGAnimation& animation, std::string_view name, double fallback) {
  double seconds = 0;
  return TryStrToSVGClock(Setting(animation, name), seconds) && seconds > 0 ? seconds : fallback;
}

bool ReadTarget(TSVGAnimation& animation) {
  constexpr std::string_view XLink = "xlink:";
  // Motion has no attributeName; it always works on the transform of its target.
  std::string_view name = animation.Kind == akMotion ? "transform" : Setting(animation, "attributeName");
  if (name.starts_with(XLink)) name.remove_prefix(XLink.size());
  // Set before the name is checked, because the timeline counts the cost of even a failed
  // animation if it has a target.
  animation.Target = AnimationTarget(*animation.Element);
  if (!animation.Target || name.empty()) return false;

  animation.AttributeName = name;
  // Tells an attribute that was absent from one that was empty, so that the timeline can remove it
  // again instead of writing an empty one.
  animation.HadBase = animation.Target->HasAttribute(name);
  animation.BaseValue = animation.Target->GetAttribute(name);
  animation.TransformKind = SVGTransformKindOf(Setting(animation, "type"));
  const bool isGeometric = animation.Kind == akTransform || animation.Kind == akMotion;
  // For the geometric kinds the values are bare arguments, not the text of the attribute, so the
  // name has no say in how they are interpolated.
  animation.ValueKind = isGeometric                  ? vkNumberList
                        : animation.Kind == akColour ? vkColour
                                                     : SVGValueKindOf(name);
  return true;
}

// Where an animation without `from` starts. False if that is not known.
bool ImplicitFrom(const TSVGAnimation& animation, std::string& from) {
  // These start from zero arguments whatever the base is. Other kinds start from the base, which
  // is known only if the attribute was there.
  if (animation.Kind == akTransform || animation.Kind == akMotion) {
    from = TransformZero(animation.Kind == akMotion ? tkTranslate : animation.TransformKind);
    return true;
  }
  from = animation.BaseValue;
  return animation.HadBase;
}

// The values that from, to and by stand for. Some of their forms also decide on adding and accumulating.
TValues FoldValues(TSVGAnimation& animation) {
  std::string from(Setting(animation, "from")), to(Setting(animation, "to")), by(Setting(animation, "by"));
  if (animation.Kind == akSet) return to.empty() ? TValues() : TValues{to};
  if (animation.Kind == akTransform) {
    // Brings the arguments to full length before anything is added to them. One that can't be read
    // makes the whole animation unusable, as ReadValues refuses an empty list.
    for (std::string* text : {&from, &to, &by}) {
      if (!text->empty() && (*text = TransformArguments(animation.TransformKind, *text)).empty()) return {};
    }
    if (from.empty() && !by.empty()) animation.Additive = true;
  }
  // With `from` alone there is nowhere to go, so its value is held.
  if (to.empty() && by.empty()) return from.empty() ? TValues() : TValues{from};
  if (from.empty() && to.empty() && animation.Kind != akTransform && animation.Kind != akMotion) {
    // A by animation runs from nothing to `by` over what lies beneath it (SMIL 3.0, section 5.4.3), so that
    // the base counts once, whether or not additive="sum" says so again.
    std::string zero;
    // Taking `by` once from itself gives a zero of the same form: a `by` of 5 runs from 0 to 5.
    // Kinds that can't be added up have no such animation.
    if (!SVGAccumulate(animation.ValueKind, by, by, -1, zero)) return {};
    animation.Additive = true;
    return {zero, by};
  }
  // An animation with only `to` heads for a fixed value, so repeats must not pile up. This
  // overrides what ReadValues took from the attribute.
  if (from.empty() && by.empty()) animation.Accumulate = false;

  // If the start is unknown, `to` is all there is and becomes the single value.
  if (from.empty() && !ImplicitFrom(animation, from)) return to.empty() ? TValues() : TValues{to};
  // `to` wins over `by`. Without it the end is the sum: from 10 by 5 gives 10 and 15.
  if (to.empty() && !SVGAddValues(animation.ValueKind, from, by, to)) return {};
  return {from, to};
}

// Measures the path data or, without any, the line through the points. False if it has no length.
bool MotionMetricsOf(std::string_view data, const TValues& points, TSVGPathMetrics& metrics) {
  // Number pairs after the first of an "M" are lines, so the points "0 0" and "10 0" need no
  // further commands.
  TSVGPath path;
  if (!TSVGPathHelper::TryParse(path, data.empty() ? "M" + kiv::Join(points, " ") : std::string(data))) {
    return false;
  }
  metrics = TSVGPathMetrics(path, MotionTolerance);
  // Positions are fractions of the length, which mean nothing on a path of length 0, such as a
  // single point.
  return metrics.TotalLength() > 0;
}

bool ReadMotion(TSVGAnimation& animation) {
  const std::string_view rotate = Setting(animation, "rotate");
  animation.MotionRotate = rotate == "auto" ? mrAuto : rotate == "auto-reverse" ? mrAutoReverse : mrAngle;
  // Fails for the two keywords and for a missing attribute, and is then of no consequence.
  TryStrToSVGNumber(rotate, animation.RotateAngle);
  // The points are checked even if a path replaces them below, so one bad point rejects the
  // animation.
  for (std::string& value : animation.Values) {
    if ((value = MotionPoint(value)).empty()) return false;
  }

  // The path an mpath refers to goes before the `path` attribute, and either goes before the
  // points.
  std::string_view data = kiv::Trim(MotionPathReference(*animation.Element));
  if (data.empty()) data = Setting(animation, "path");
  const TValues keyPoints = ListSetting(animation, "keyPoints");
  // Plain points are interpolated as pairs of numbers. With key points, a path is needed even
  // here, so the line through the points serves as one.
  if (data.empty() && keyPoints.size() < 2) return true;
  if (!MotionMetricsOf(data, animation.Values, animation.MotionMetrics)) return false;

  // From here on the values are fractions along the path and no longer points. The metrics had to
  // be taken first, as they may come from those points. Without key points the motion runs the
  // whole way, from 0 to 1.
  animation.HasMotionPath = true;
  animation.ValueKind = vkNumber;
  animation.Values = keyPoints.size() < 2 ? TValues{"0", "1"} : keyPoints;
  return std::ranges::all_of(animation.Values, [](std::string_view value) {
    double fraction = 0;
    return TryStrToSVGNumber(value, fraction);
  });
}

bool ReadValues(TSVGAnimation& animation) {
  // Both flags must be set before FoldValues, which may change them.
  animation.Additive = animation.Kind != akSet && Setting(animation, "additive") == "sum";
  animation.Accumulate = animation.Kind != akSet && Setting(animation, "accumulate") == "sum";
  animation.Values = ListSetting(animation, "values");
  // `values` takes precedence over from, to and by.
  if (animation.Values.empty()) animation.Values = FoldValues(animation);
  // Comes before the test for empty values, as a motion path supplies values of its own.
  if (animation.Kind == akMotion && !ReadMotion(animation)) return false;
  if (animation.Kind == akTransform) {
    // Results of FoldValues pass through unchanged in meaning; items of `values` get their first
    // check here.
    for (std::string& value : animation.Values) {
      if ((value = TransformArguments(animation.TransformKind, value)).empty()) return false;
    }
  }
  return !animation.Values.empty();
}

// Needs the final values, since the number of key times and splines depends on them.
void ReadPacing(TSVGAnimation& animation) {
  animation.CalcMode = animation.Kind == akMotion ? cmPaced : cmLinear;
  TryExactKeyword(Setting(animation, "calcMode"), CalcModes, animation.CalcMode);
  // Comes last so that a calcMode attribute can't make a set interpolate.
  if (animation.Kind == akSet) animation.CalcMode = cmDiscrete;

  const size_t count = animation.Values.size();
  if (animation.CalcMode == cmPaced)
    animation.KeyTimes = PacedKeyTimes(animation.ValueKind, animation.Values);
  // Paced animations fall back on keyTimes if the distances can't be measured or add up to 0.
  // Otherwise they ignore the attribute.
  if (animation.KeyTimes.empty()) animation.KeyTimes = ReadKeyTimes(*animation.Element, count);
  if (animation.CalcMode == cmSpline) animation.KeySplines = ReadKeySplines(*animation.Element, count);
}

void ReadTiming(TSVGAnimation& animation) {
  const auto isIndefinite = [&](std::string_view name) { return Setting(animation, name) == "indefinite"; };
  animation.Dur = PositiveClock(animation, "dur", SVGIndefinite);
  animation.RepeatDur = PositiveClock(animation, "repeatDur", isIndefinite("repeatDur") ? SVGIndefinite : 0);
  if (const double count = SVGNumberOf(*animation.Element, "repeatCount"); count > 0) {
    animation.RepeatCount = count;
  } else if (isIndefinite("repeatCount") || animation.RepeatDur != 0) {
    // A repeatDur without a count must not be cut short by a single iteration, so the count is
    // left open. The test against 0 takes in both a real time and SVGIndefinite.
    animation.RepeatCount = SVGIndefinite;
  }
  animation.Min = PositiveClock(animation, "min", 0);
  animation.Max = PositiveClock(animation, "max", 0);
  TryExactKeyword(Setting(animation, "restart"), Restarts, animation.Restart);
  animation.Freeze = Setting(animation, "fill") == "freeze";
}

}  // namespace

TSVGElement* AnimationTarget(const TSVGElement& element) {
  // Only a missing href, or an element outside a document, means the parent. An href that leads
  // nowhere does not fall back on it.
  return SVGHrefOf(element).empty() || !element.Document() ? element.Parent() : SVGHrefTarget(element);
}

std::string_view MotionPathReference(const TSVGElement& element) {
  const TSVGElement* mpath = element.FindChildElement("mpath");
  if (!mpath || !element.Document()) return {};
  const TSVGElement* path = element.Document()->ResolveReference(SVGHrefOf(*mpath));
  // A reference to anything but a path gives an empty view, just as if there were no mpath, and
  // ReadMotion then tries the `path` attribute.
  return path && path->TagName() == "path" ? path->GetAttribute("d") : std::string_view();
}

bool ReadAnimation(const TSVGElement& element, TSVGAnimation& animation) {
  animation.Element = &element;
  if (!TryExactKeyword(element.TagName(), Tags, animation.Kind)) return false;
  // The target comes first: folding the values needs its base value, value kind and transform
  // kind.
  if (!ReadTarget(animation) || !ReadValues(animation)) return false;
  ReadPacing(animation);
  ReadTiming(animation);
  return true;
}

// Reads into a record of its own, so `animation` is untouched on failure.
bool TryReadAnimation(const TSVGElement& element, TSVGAnimation& animation) {
  TSVGAnimation read;
  if (!ReadAnimation(element, read)) return false;
  animation = std::move(read);
  return true;
}

}  // namespace kivsvg
