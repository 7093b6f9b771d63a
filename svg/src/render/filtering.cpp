// An element with a filter is drawn into a layer, which the backend pops through the filter's chain.

#include <algorithm>

#include <kivsvg/dom/references.h>
#include <kivsvg/limits.h>
#include <kivsvg/read/values.h>
#include <kivsvg/style/use.h>

#include "render/filterreader.h"
#include "render/frame.h"

namespace kivsvg {
namespace {

// "new" on a container, alone or with a region of four numbers whose width and height are positive (SVG 1.1);
// any other value is in error and accumulates.
bool StartsBackground(const TSVGElement& element) {
  if (!element.IsContainer() || element.Kind() == ekText) return false;
  const std::string_view value = kiv::Trim(element.GetAttribute("enable-background"));
  if (!kiv::StartsWithText(value, "new")) return false;
  TSVGDoubleArray region;
  if (!TryStrToSVGNumberList(value.substr(3), region)) return false;
  return region.empty() || (region.size() == 4 && region[2] > 0 && region[3] > 0);
}

// The nearest ancestor that starts a new background; the element's own starts one only for its content.
const TSVGElement* SVGBackgroundRoot(const TSVGElement& filtered) {
  for (const TSVGElement* element = filtered.Parent(); element; element = element->Parent()) {
    if (StartsBackground(*element)) return element;
  }
  return nullptr;
}

std::unique_ptr<TSVGElement> LinkedCopy(const TSVGElement& element) {
  std::unique_ptr<TSVGElement> copy = element.Clone();
  LinkToOrigin(*copy, element);
  return copy;
}

// A copy of a filter that has taken, from the filters its href leads to, the attributes that it lacks and
// their primitives if it has none (SVG 1.1, section 15.5); null if it has no such href.
std::unique_ptr<TSVGElement> MergedFilter(const TSVGElement& filter) {
  static constexpr std::string_view Taken[] = {"x",           "y",         "width",         "height",
                                               "filterUnits", "filterRes", "primitiveUnits"};
  std::unique_ptr<TSVGElement> merged;
  const TSVGElement* source = &filter;
  for (int step = 0; step < MaxHrefSteps; ++step) {
    source = SVGHrefTarget(*source);
    if (!source || source == &filter || source->Kind() != ekFilter) break;
    if (!merged) merged = LinkedCopy(filter);
    for (const std::string_view name : Taken) {
      if (const std::string* value = source->FindAttribute(name); value && !merged->HasAttribute(name))
        merged->SetAttribute(name, *value);
    }
    if (merged->FirstElementChild() || !source->FirstElementChild()) continue;
    for (const TSVGElement& child : source->ChildElements()) merged->AppendChild(LinkedCopy(child));
  }
  return merged;
}

// An element that feImage shows is drawn as a use element would draw it, with the primitive's subregion
// (which defaults to the filter region) taking the place of the use element's x and y (SVG 1.1, section
// 15.20).
TSVGRenderState PlacedImageState(const TSVGFilterChain& chain, int index, const TSVGRenderState& state) {
  const TSVGFilterPrimitive& primitive = chain.Primitives[static_cast<std::size_t>(index)];
  const TSVGRect& subregion = primitive.HasSubregion ? primitive.Subregion : chain.Region;
  TSVGRenderState placed = state;
  placed.Matrix = TSVGMatrix::Translation(subregion.Left, subregion.Top).Compose(state.Matrix);
  return placed;
}

}  // namespace

// A filter that cannot be used hides its element.
void TFrame::RenderFiltered(const TSVGElement& element, const TSVGRenderState& state) {
  const TSVGComputedStyle& style = state.Style;
  if (style.Filter.empty() || !Can(bcFilter)) return RenderSelf(element, state);
  const TSVGElement* const referenced = ReferencedElement(element, style.Filter, ekFilter);
  if (!referenced || std::ranges::count(FActiveEffects, referenced) > 0 ||
      !SpendOnBytes(referenced->MemorySize()))
    return;
  const std::unique_ptr<TSVGElement> merged = MergedFilter(*referenced);
  if (merged && !SpendOnBytes(merged->MemorySize())) return;
  const TSVGElement* const filter = merged ? merged.get() : referenced;

  const TSVGRect box = BoundsOf(element, state);
  TSVGFilterChain chain{
      .Region = EffectRegionOf(*filter, "filterUnits", box, ContextOf(state)),
      .Matrix = state.Matrix,
      .LinearRGB = FStyles.ComputeStyle(*filter, style).ColorInterpolationFilters == ciLinearRGB,
      .FillPaint = style.Fill,
      .StrokePaint = style.Stroke,
      .FillOpacity = style.FillOpacity,
      .StrokeOpacity = style.StrokeOpacity,
      .Bounds = box};
  // SVG 1.1: the background of a filter is what the groups from the root of the background down to the
  // element have drawn so far.
  const TSVGElement* const root = SVGBackgroundRoot(element);
  chain.BackgroundEnabled = root != nullptr;
  if (root && root == FBackgroundRoot.Group) chain.BackgroundLayers = FLayerDepth - FBackgroundRoot.Depth + 1;
  if (chain.Region.IsEmpty()) return;
  const TFilterReader reader(*this, *filter, ContextOf(state), chain);
  if (chain.Primitives.empty()) return;

  const TSVGRect bounds = chain.Region.Transform(state.Matrix);
  for (const auto& [index, image] : reader.ImageElements) {
    const TPushed active(FActiveEffects, referenced);
    FBackend.PushLayer(bounds, 1, true);
    const TOverride layered(FLayerDepth, FLayerDepth + 1);
    const TSVGRenderState placed = PlacedImageState(chain, index, state);
    RunAll([&] { RenderElement(*image, placed); }, [&] { FBackend.PopLayerAsFilterImage(index); });
  }

  // Opacity comes after the filter, if the backend can do that.
  TSVGRenderState content = state;
  FBackend.PushLayer(bounds, Can(bcGroupOpacity) ? std::exchange(content.Style.Opacity, 1) : 1, true);
  const TOverride layered(FLayerDepth, FLayerDepth + 1);
  RunAll([&] { RenderSelf(element, content); }, [&] { FBackend.PopLayerAsFilter(chain); });
}

// A group that starts a background gets a layer of its own, so that its filters see only what it drew. The
// root needs none, since the frame holds nothing else when it starts.
void TFrame::InBackgroundRoot(const TSVGElement& group, const std::function<void()>& draw) {
  if (!Can(bcFilter) || !StartsBackground(group)) return draw();
  InLayer(&group != FDocument.Root() || FLayerDepth > 0, {}, 1, [&] {
    const TOverride root(FBackgroundRoot, {&group, FLayerDepth});
    draw();
  });
}

}  // namespace kivsvg
