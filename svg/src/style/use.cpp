/*
 * Replaces "use" elements by groups that hold a copy of what they refer to. Expand builds the
 * group for one "use", and ExpandSubtree replaces those below an element in place. Both rest on
 * ExpandInto, which checks and copies a target, and ExpandNested, which looks for further uses in
 * the copy; the two call each other. The targets in progress and the bytes copied are shared by
 * the whole recursion, so that cycles and runaway growth end in a result code.
 */
#include <kivsvg/style/use.h>

#include <algorithm>

#include <kiv/core/numbertext.h>
#include <kiv/core/scopeexit.h>
#include <kivsvg/dom/classes.h>
#include <kivsvg/dom/references.h>
#include <kivsvg/limits.h>
#include <kivsvg/read/values.h>

namespace kivsvg {
namespace {

// A transform takes no units, so anything but a plain number is resolved.
std::string OffsetText(const TSVGElement& use, std::string_view name, const TSVGLengthContext& context,
                       TSVGLengthAxis axis) {
  // A plain "10" is passed on as written, while "2em" becomes a number. A missing attribute gives
  // "0", the text that CreateUseGroup tests for.
  const std::string_view text = use.AttributeDef(name, "0");
  if (double number = 0; TryStrToSVGNumber(text, number)) return std::string(text);
  return kiv::FloatToText(ShapeLength(use, name, context, axis));
}

}  // namespace

// Pairs the children by index, so it must run while the copy still has the shape of its source.
// The pointers are raw: the source has to outlive the copy.
void LinkToOrigin(TSVGElement& copy, const TSVGElement& source) {
  copy.Origin = &source;
  for (int i = 0; i < std::min(copy.GetChildCount(), source.GetChildCount()); ++i) {
    TSVGElement* child = copy.GetChild(i).AsElement();
    const TSVGElement* counterpart = source.GetChild(i).AsElement();
    if (child && counterpart) LinkToOrigin(*child, *counterpart);
  }
}

void CopyUseAttributes(const TSVGElement& use, TSVGElement& group) {
  // The position goes into the transform instead, and a repeated id would name two elements.
  static constexpr std::string_view Own[] = {"x", "y", "width", "height", "href", "id"};
  for (const auto& [name, value] : use.Attributes()) {
    if (std::find(std::begin(Own), std::end(Own), name) == std::end(Own)) group.SetAttribute(name, value);
  }
}

std::unique_ptr<TSVGElement> CreateUseGroup(const TSVGElement& use, const TSVGElement& target,
                                            const TSVGLengthContext& context) {
  std::unique_ptr<TSVGElement> group = CreateSVGElement("g");
  // A "use" within a copy passes on its own origin, so that the group does not point at the copy
  // that ExpandNested replaces.
  group->Origin = use.Origin ? use.Origin : &use;  // Rules that select the `use` apply to the group.
  CopyUseAttributes(use, *group);
  const std::string x = OffsetText(use, "x", context, laHorizontal);
  const std::string y = OffsetText(use, "y", context, laVertical);
  if (x != "0" || y != "0") {
    const std::string_view own = kiv::Trim(use.GetAttribute("transform"));
    // The offset goes last and is thus subject to the element's own transform: "scale(2)" with x =
    // 10 gives "scale(2) translate(10,0)", a move by 20.
    group->SetAttribute("transform", kiv::Concat(own, own.empty() ? "" : " ", "translate(", x, ",", y, ")"));
  }
  LinkToOrigin(group->AppendChild(target.Clone()), target);
  return group;
}

TSVGUseResult TSVGUseExpander::Expand(const TSVGElement& use, std::unique_ptr<TSVGElement>& group) {
  group.reset();
  FCopiedBytes = 0;
  return use.Kind() == ekUse ? ExpandInto(use, 0, group) : urNotAUse;
}

TSVGUseResult TSVGUseExpander::ExpandSubtree(TSVGElement& element) {
  FCopiedBytes = 0;
  return ExpandNested(element, 0);
}

TSVGUseResult TSVGUseExpander::ExpandInto(const TSVGElement& use, int depth,
                                          std::unique_ptr<TSVGElement>& group) {
  if (depth > MaxDepth) return urTooDeep;
  const TSVGElement* target = FDocument.ResolveReference(SVGHrefOf(use));
  if (!target) return urNoReference;
  // Only targets still being expanded count. Two uses of one target side by side are no cycle.
  if (std::find(FActive.begin(), FActive.end(), target) != FActive.end()) return urCycle;
  // Counted before the copy is made. Groups that each use the next one twice double the total at
  // every level, which the depth limit alone would let grow far.
  FCopiedBytes += target->MemorySize();
  if (FCopiedBytes > MaxExpansionBytes) return urTooDeep;

  FActive.push_back(target);
  const kiv::TScopeExit leave([&] { FActive.pop_back(); });
  std::unique_ptr<TSVGElement> made = CreateUseGroup(use, *target, LengthContext);
  if (const TSVGUseResult result = ExpandNested(*made, depth); result != urOK) return result;
  // Called from the inside out: the uses within the group are expanded by now, and "use" itself is
  // still in place.
  if (OnExpanded) OnExpanded(use, *made);
  group = std::move(made);
  return urOK;
}

TSVGUseResult TSVGUseExpander::ExpandNested(TSVGElement& element, int depth) {
  for (TSVGElement* child = element.FirstElementChild(); child; child = child->NextElementSibling()) {
    std::unique_ptr<TSVGElement> group;
    const TSVGUseResult result =
        child->Kind() == ekUse ? ExpandInto(*child, depth + 1, group) : ExpandNested(*child, depth);
    // Replacements made before the failure stay in the tree.
    if (result != urOK) return result;
    // Goes on from the new group to its sibling, as ExpandInto has expanded the inside already.
    if (group) child = &element.ReplaceChild(*child, std::move(group));
  }
  return urOK;
}

}  // namespace kivsvg
