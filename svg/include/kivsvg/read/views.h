// The views that `view` elements and fragment identifiers select.

#pragma once

#include <string_view>

#include <kivsvg/dom/document.h>
#include <kivsvg/types/view.h>

namespace kivsvg {

// The id, viewBox and preserveAspectRatio of an element.
TSVGView SVGViewOf(const TSVGElement& element);

// Those of all view elements, in document order.
TSVGViewArray SVGViewsOf(const TSVGDocument& document);

// The view element with an id. False gives TSVGView::None().
bool SVGFindView(const TSVGDocument& document, std::string_view id, TSVGView& view);

// The same for a fragment, which may start with "#", be percent-encoded, and be an id or svgView(...).
bool SVGViewOfFragment(const TSVGDocument& document, std::string_view fragment, TSVGView& view);

}  // namespace kivsvg
