// A gradient takes each attribute, and its stops, from the nearest element along its hrefs that has them.

#include <kivsvg/style/resolver.h>

#include <algorithm>

#include <kivsvg/dom/references.h>
#include <kivsvg/limits.h>
#include <kivsvg/read/values.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

bool IsGradient(const TSVGElement& element) {
  return element.Kind() == ekLinearGradient || element.Kind() == ekRadialGradient;
}

// An href leads only to other gradients (SVG 1.1, section 13.2.2 and 13.2.3).
template <class TPredicate>
const TSVGElement* FindAlongHrefs(const TSVGElement& start, TPredicate wanted) {
  // The start is looked at too, followed by at most MaxHrefSteps targets. The bound also ends a
  // chain of hrefs that runs in a circle.
  const TSVGElement* element = &start;
  for (int step = 0; element && IsGradient(*element) && step <= MaxHrefSteps;
       ++step, element = SVGHrefTarget(*element)) {
    if (wanted(*element)) return element;
  }
  return nullptr;
}

// What places a gradient of one kind is taken only from gradients of that kind.
std::string_view GradientAttribute(const TSVGElement& gradient, std::string_view name) {
  constexpr std::string_view Common[] = {"gradientUnits", "gradientTransform", "spreadMethod"};
  const bool common = std::ranges::find(Common, name) != std::end(Common);
  const TSVGElement* source = FindAlongHrefs(gradient, [&](const TSVGElement& element) {
    // Presence decides, not whether the value can be read: a nearer element with a malformed value
    // still ends the search. A linear gradient that refers to a radial one can take its
    // gradientUnits, but not its cx.
    return (common || element.Kind() == gradient.Kind()) && element.HasAttribute(name);
  });
  return source ? source->GetAttribute(name) : std::string_view();
}

// Counts direct children only. The first gradient with one stop supplies the whole list; stops of
// several gradients are never mixed.
bool HasStops(const TSVGElement& element) {
  for (const TSVGElement& child : element.ChildElements()) {
    if (child.Kind() == ekStop) return true;
  }
  return false;
}

double AsFraction(TSVGLength length) {
  return length.LengthUnit == luPercent ? length.Value / 100 : length.Value;
}

TSVGGradient GeometryOf(const TSVGElement& element, TSVGGradientUnits units,
                        const TSVGLengthContext& context) {
  // The defaults are percentages, which in user space refer to the viewport.
  const auto coordinate = [&](std::string_view name, TSVGLengthAxis axis, double percent) {
    // The default goes through the same conversion as a written value, so a radius of 50% becomes
    // 0.5 of the bounding box, or half of the viewport's diagonal measure in user space.
    TSVGLength length{percent, luPercent};
    TSVGLengthReadHelper::ParseDef(length, GradientAttribute(element, name));
    return units == guUserSpaceOnUse ? context.Resolve(length, axis) : AsFraction(length);
  };
  const auto point = [&](std::string_view x, std::string_view y, double percentX, double percentY) {
    return TSVGPoint{coordinate(x, laHorizontal, percentX), coordinate(y, laVertical, percentY)};
  };
  if (element.Kind() == ekLinearGradient) {
    return TSVGGradient::CreateLinear(point("x1", "y1", 0, 0), point("x2", "y2", 100, 0));
  }
  const TSVGPoint center = point("cx", "cy", 50, 50);
  // A focus that is missing or unreadable falls on the centre, which is already converted and must
  // not be resolved again. With cx="30%" and no fx, the focus lies at 0.3 in bounding box units,
  // not at 0.5.
  const auto focus = [&](std::string_view name, TSVGLengthAxis axis, double centre) {
    TSVGLength length;
    if (!TSVGLengthReadHelper::TryParse(length, GradientAttribute(element, name))) return centre;
    return units == guUserSpaceOnUse ? context.Resolve(length, axis) : AsFraction(length);
  };
  return TSVGGradient::CreateRadial(center, coordinate("r", laDiagonal, 50),
                                    {focus("fx", laHorizontal, center.X), focus("fy", laVertical, center.Y)});
}

}  // namespace

// PaintServerOf adds the viewport and font measures to its key when this is true. The units must
// be read here just as in BuildGradient, or a gradient that depends on the viewport would be
// shared between viewports.
bool TSVGStyleResolver::InUserSpace(const TSVGElement& element) {
  if (element.Kind() != ekLinearGradient && element.Kind() != ekRadialGradient) return false;
  TSVGGradientUnits units = guObjectBoundingBox;
  TryKeyword(GradientAttribute(element, "gradientUnits"), SVGGradientUnitsNames, units);
  return units == guUserSpaceOnUse;
}

bool TSVGStyleResolver::BuildGradient(const TSVGElement& element, TSVGGradient& gradient) {
  if (element.Kind() != ekLinearGradient && element.Kind() != ekRadialGradient) return false;
  TSVGGradientUnits units = guObjectBoundingBox;
  TryKeyword(GradientAttribute(element, "gradientUnits"), SVGGradientUnitsNames, units);

  // This assigns the whole gradient, so it has to come before the fields that are set below.
  gradient = GeometryOf(element, units, LengthContext);
  gradient.Units = units;
  TryKeyword(GradientAttribute(element, "spreadMethod"), SVGSpreadMethodNames, gradient.Spread);
  TSVGMatrixReadHelper::TryParse(gradient.Transform, GradientAttribute(element, "gradientTransform"));
  // Comes from the style of the gradient element itself; the hrefs are not followed for it.
  gradient.Interpolation = ComputeFromRoot(element, TPaints::Skip).ColorInterpolation;
  if (const TSVGElement* owner = FindAlongHrefs(element, HasStops)) ReadGradientStops(*owner, gradient);
  gradient.ClampFocus();
  return true;
}

void TSVGStyleResolver::ReadGradientStops(const TSVGElement& element, TSVGGradient& gradient) {
  // The stops inherit from the gradient that holds them, which may be another one than the
  // gradient being built.
  const TSVGComputedStyle parent = ComputeFromRoot(element, TPaints::Skip);
  double offset = 0;
  for (const TSVGElement& stop : element.ChildElements()) {
    if (stop.Kind() != ekStop) continue;
    // An offset is a number or a percentage (SVG 1.1, section 13.2.4); any other unit is in error.
    TSVGLength written;
    TSVGLengthReadHelper::ReadAttribute(written, stop, "offset");
    const bool valid = written.LengthUnit == luNumber || written.LengthUnit == luPercent;
    // The previous offset is the lower bound, so offsets never decrease: 0.2, 0.6 and 40% become
    // 0.2, 0.6 and 0.6. An offset in another unit counts as 0 and so also lands on the previous
    // one.
    offset = SVGClamp(valid ? AsFraction(written) : 0, offset, 1);
    const TSVGComputedStyle style = Compute(stop, parent, TPaints::Skip);
    gradient.AddStop({offset, style.StopColor, style.StopOpacity});
  }
}

}  // namespace kivsvg
