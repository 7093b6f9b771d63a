// The style properties that the package knows.

#pragma once

#include <string_view>

#include <kivsvg/style/computed.h>

namespace kivsvg {

// Bad style is ignored value by value. This is raised only for a mistake of the caller.
class ESVGStyle : public ESVGError {
 public:
  using ESVGError::ESVGError;
};

enum TSVGProperty : uint8_t {
  prFill,
  prFillOpacity,
  prFillRule,
  prStroke,
  prStrokeOpacity,
  prStrokeWidth,
  prStrokeLinecap,
  prStrokeLinejoin,
  prStrokeMiterlimit,
  prStrokeDasharray,
  prStrokeDashoffset,
  prOpacity,
  prColor,
  prDisplay,
  prVisibility,
  prFontFamily,
  prFontSize,
  prClipRule,
  prOverflow,
  prClipPath,
  prMask,
  prFilter,
  prTextAnchor,
  prFontWeight,
  prFontStyle,
  prLetterSpacing,
  prWordSpacing,
  prColorInterpolation,
  prFilterInterpolation,
  prMarkerStart,
  prMarkerMid,
  prMarkerEnd,
  prDominantBaseline,
  prAlignmentBaseline,
  prTextDecoration,
  prBaselineShift,
  prFontStretch,
  prFontVariant,
  prStopColor,
  prStopOpacity,
  prClip,
  prWritingMode,
  prGlyphOrientationVertical,
  prKerning
};

inline constexpr size_t SVGPropertyCount = prKerning + 1;
using TSVGProperties = kiv::TSet<TSVGProperty>;

std::string_view SVGPropertyName(TSVGProperty property);
bool SVGPropertyInherits(TSVGProperty property);

// Reads a name in any case. False gives prFill.
bool TryStrToSVGProperty(std::string_view text, TSVGProperty& property);

// The first value that the element's style attribute gives to `name`, or empty text; and the same with the
// attribute of that name as a fallback. Neither consults style sheets or ancestors.
std::string_view SVGInlineDeclaration(const TSVGElement& element, std::string_view name);
std::string_view SVGDeclaredValue(const TSVGElement& element, std::string_view name);

}  // namespace kivsvg
