/*
 * Reads views, which say what part of a drawing to show and how to fit it, from view elements or
 * from a URL fragment. A fragment is either the id of a view element or an svgView(...)
 * specification, whose parts ViewSpecPart cuts out for the same parsers that read the attributes.
 * The Has flags tell which parts of a view were given.
 */
#include <kivsvg/read/views.h>

#include <kiv/core/encoding.h>
#include <kivsvg/read/values.h>

namespace kivsvg {
namespace {

// What stands between the parentheses of name(...), or empty text.
std::string_view ViewSpecPart(std::string_view view, std::string_view name) {
  const size_t at = kiv::FindText(view, kiv::Concat(name, "("));
  if (at == view.npos) return {};
  const size_t start = at + name.size() + 1;
  // Counting starts inside the opening parenthesis, so transform(rotate(45)) yields rotate(45)
  // instead of stopping at the first ")".
  int depth = 1;
  for (size_t i = start; i < view.size(); ++i) {
    if (view[i] == '(') ++depth;
    if (view[i] == ')' && --depth == 0) return kiv::Trim(view.substr(start, i - start));
  }
  return {};
}

void ReadViewBox(TSVGView& view, std::string_view text) {
  // A viewBox can parse and still be empty, with a width of 0 for instance; it then counts as
  // none.
  view.HasViewBox = TSVGRectReadHelper::TryParseViewBox(view.ViewBox, text) && !view.ViewBox.IsEmpty();
}

}  // namespace

TSVGView SVGViewOf(const TSVGElement& element) {
  TSVGView view{.ID = std::string(element.GetID()),
                .AspectRatio = TSVGPreserveAspectRatioReadHelper::ReadAttribute(element),
                .HasAspectRatio = element.HasAttribute("preserveAspectRatio")};
  ReadViewBox(view, element.GetAttribute("viewBox"));
  return view;
}

TSVGViewArray SVGViewsOf(const TSVGDocument& document) {
  TSVGViewArray views;
  if (!document.Root()) return views;
  for (const TSVGElement& element : document.Root()->Subtree()) {
    if (element.Kind() == ekView) views.push_back(SVGViewOf(element));
  }
  return views;
}

bool SVGFindView(const TSVGDocument& document, std::string_view id, TSVGView& view) {
  const TSVGElement* element = document.ElementByID(kiv::Trim(id));
  const bool found = element && element->Kind() == ekView;
  // The result is written in both cases, so no earlier view lingers in it.
  view = found ? SVGViewOf(*element) : TSVGView::None();
  return found;
}

bool SVGViewOfFragment(const TSVGDocument& document, std::string_view fragment, TSVGView& view) {
  constexpr std::string_view Opening = "svgView(";
  fragment = kiv::Trim(fragment);
  // The "#" goes before decoding, so that an encoded one stays in the text. `decoded` has to
  // outlive `text`, which points into it.
  const std::string decoded = kiv::DecodePercent(fragment.substr(fragment.starts_with('#') ? 1 : 0));
  std::string_view text = kiv::Trim(decoded);
  if (!kiv::StartsWithText(text, Opening)) return SVGFindView(document, text, view);

  text.remove_prefix(Opening.size());
  if (text.ends_with(')')) text.remove_suffix(1);
  view = TSVGView::None();
  ReadViewBox(view, ViewSpecPart(text, "viewBox"));
  view.HasAspectRatio = TSVGPreserveAspectRatioReadHelper::TryParse(
      view.AspectRatio, ViewSpecPart(text, "preserveAspectRatio"));
  const std::string_view transform = ViewSpecPart(text, "transform");
  view.HasTransform = !transform.empty() && TSVGMatrixReadHelper::TryParse(view.Transform, transform);
  // One valid part is enough; the others are left out.
  return view.HasViewBox || view.HasAspectRatio || view.HasTransform;
}

}  // namespace kivsvg
