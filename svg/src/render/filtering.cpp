// An element with a filter is drawn into a layer, which the backend pops through the filter's chain.

#include <algorithm>

#include <kivsvg/read/values.h>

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

}  // namespace

// A filter that cannot be used hides its element.
void TFrame::RenderFiltered(const TSVGElement& element, const TSVGRenderState& state) {
  const TSVGComputedStyle& style = state.Style;
  if (style.Filter.empty() || !Can(bcFilter)) return RenderSelf(element, state);
  const TSVGElement* const filter = ReferencedElement(element, style.Filter, ekFilter);
  if (!filter || std::ranges::count(FActiveEffects, filter) > 0 || !SpendOnBytes(filter->MemorySize()))
    return;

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
  for (const auto& image : reader.ImageElements) {
    const TPushed active(FActiveEffects, filter);
    FBackend.PushLayer(bounds, 1, true);
    const TOverride layered(FLayerDepth, FLayerDepth + 1);
    RunAll([&] { RenderElement(*image.second, state); },
           [&] { FBackend.PopLayerAsFilterImage(image.first); });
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
