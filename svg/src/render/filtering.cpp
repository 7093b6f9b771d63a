// An element with a filter is drawn into a layer, which the backend pops through the filter's chain.

#include <algorithm>

#include "render/filterreader.h"
#include "render/frame.h"

namespace kivsvg {
namespace {

bool SVGBackgroundEnabled(const TSVGElement& filtered) {
  for (const TSVGElement* element = &filtered; element; element = element->Parent()) {
    if (kiv::StartsWithText(kiv::Trim(element->GetAttribute("enable-background")), "new")) return true;
  }
  return false;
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
      .Bounds = box,
      .BackgroundEnabled = SVGBackgroundEnabled(element)};
  if (chain.Region.IsEmpty()) return;
  const TFilterReader reader(*this, *filter, ContextOf(state), chain);
  if (chain.Primitives.empty()) return;

  const TSVGRect bounds = chain.Region.Transform(state.Matrix);
  for (const auto& image : reader.ImageElements) {
    const TPushed active(FActiveEffects, filter);
    FBackend.PushLayer(bounds, 1, true);
    RunAll([&] { RenderElement(*image.second, state); },
           [&] { FBackend.PopLayerAsFilterImage(image.first); });
  }

  // Opacity comes after the filter, if the backend can do that.
  TSVGRenderState content = state;
  FBackend.PushLayer(bounds, Can(bcGroupOpacity) ? std::exchange(content.Style.Opacity, 1) : 1, true);
  RunAll([&] { RenderSelf(element, content); }, [&] { FBackend.PopLayerAsFilter(chain); });
}

}  // namespace kivsvg
