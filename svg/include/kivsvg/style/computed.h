#pragma once

#include <optional>

#include <string>

#include <kivsvg/dom/element.h>
#include <kivsvg/style/values.h>

namespace kivsvg {

// The value of every property of one element. The default holds the initial values.
struct TSVGComputedStyle {
  TSVGPaint Fill = TSVGPaint::CreateColor(TSVGColor::Black());
  double FillOpacity = 1;
  TSVGFillRule FillRule = frNonZero;
  TSVGPaint Stroke;
  double StrokeOpacity = 1;
  TSVGPen Pen;
  double Opacity = 1;
  TSVGColor Color = TSVGColor::Black();  // What currentColor stands for.
  TSVGDisplay Display = sdInline;
  TSVGVisibility Visibility = svVisible;
  std::string FontFamily;  // As it was written.
  TSVGColor StopColor = TSVGColor::Black();
  double StopOpacity = 1;
  TSVGLength FontSize{16};  // With its unit; text layout resolves it.
  TSVGFillRule ClipRule = frNonZero;
  TSVGOverflow Overflow = ovHidden;
  TSVGClipShape Clip;
  std::string ClipPath;  // A reference such as "#a", or empty; so are the mask, the filter and the markers.
  std::string Mask;
  std::string Filter;
  TSVGTextAnchor TextAnchor = taStart;
  int FontWeight = 400;
  TSVGFontStyle FontStyle = fnNormal;
  TSVGFontStretch FontStretch = fsNormal;
  TSVGFontVariant FontVariant = fvNormal;
  double LetterSpacing = 0;
  std::optional<double> Kerning;  // A length that stands in for the font's own kerning; none for auto.
  double WordSpacing = 0;
  TSVGColorInterpolation ColorInterpolation = ciSRGB;
  TSVGColorInterpolation ColorInterpolationFilters = ciLinearRGB;
  std::string MarkerStart;
  std::string MarkerMid;
  std::string MarkerEnd;
  TSVGBaseline Baseline = dbAuto;  // Both dominant-baseline and alignment-baseline; children keep it.
  TSVGBaselineShift BaselineShift;
  TSVGTextDecorations TextDecoration;
  TSVGWritingMode WritingMode = wmLRTB;
  TSVGGlyphOrientation GlyphOrientationVertical = goAuto;

  static TSVGComputedStyle Initial() { return {}; }

  // What a child starts from, before its own declarations.
  TSVGComputedStyle Inherit() const;

  bool IsDisplayed() const { return Display != sdNone; }
  bool IsPainted() const { return IsDisplayed() && Visibility == svVisible && Opacity > 0; }

  // Nine lines of name=value.
  std::string ToString() const;
};

// False for the elements that take effect only where they are referred to, or not at all.
bool SVGIsRenderedElement(const TSVGElement& element);

}  // namespace kivsvg
