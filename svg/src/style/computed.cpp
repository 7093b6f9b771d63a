/*
 * Gives a child element the style it starts from, prints a computed style as text for reading, and
 * tells by its kind whether an element is drawn where it stands. The three functions share no
 * state and change nothing they are given.
 */
#include <kivsvg/style/computed.h>

#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace kivsvg {

// The copy carries every field over, so a new field is inherited unless it is also reset here. A
// parent with an opacity of 0.5 gives a child that starts at 1, while its fill passes on
// unchanged.
TSVGComputedStyle TSVGComputedStyle::Inherit() const {
  TSVGComputedStyle child = *this;
  child.Opacity = child.StopOpacity = 1;
  child.StopColor = TSVGColor::Black();
  child.Display = sdInline;
  child.BaselineShift = TSVGBaselineShift::None();
  child.Overflow = ovVisible;
  child.Clip = TSVGClipShape::Auto();
  child.ClipPath.clear();
  child.Mask.clear();
  child.Filter.clear();
  return child;
}

std::string TSVGComputedStyle::ToString() const {
  using kiv::Format;
  // The enum fields index their name tables directly, so the tables must keep the order of the
  // enumerators.
  const std::string lines[] = {
      Format("fill=%s fill-opacity=%s fill-rule=%s", Fill.ToString(), SVGFormatFloat(FillOpacity),
             FillRuleNames[FillRule]),
      Format("stroke=%s stroke-opacity=%s %s", Stroke.ToString(), SVGFormatFloat(StrokeOpacity),
             Pen.ToString()),
      Format("opacity=%s color=%s display=%s visibility=%s", SVGFormatFloat(Opacity), Color.ToString(),
             DisplayNames[Display], VisibilityNames[Visibility]),
      Format(R"(font-family="%s" font-size=%s clip-rule=%s)", FontFamily, FontSize.ToString(),
             FillRuleNames[ClipRule]),
      Format(R"(overflow=%s clip=%s clip-path="%s" mask="%s")", OverflowNames[Overflow], Clip.ToString(),
             ClipPath, Mask),
      Format("stop-color=%s stop-opacity=%s", StopColor.ToString(), SVGFormatFloat(StopOpacity)),
      Format("color-interpolation=%s", MixingNames[ColorInterpolation]),
      Format("text-anchor=%s font-weight=%d font-style=%s font-stretch=%s font-variant=%s letter-spacing=%s "
             "word-spacing=%s",
             AnchorNames[TextAnchor], FontWeight, SVGFontStyleNames[FontStyle],
             SVGFontStretchName(FontStretch), SVGFontVariantNames[FontVariant], SVGFormatFloat(LetterSpacing),
             SVGFormatFloat(WordSpacing)),
      Format("writing-mode=%s glyph-orientation-vertical=%s", WritingModeNames[WritingMode],
             OrientationNames[GlyphOrientationVertical]),
  };
  return kiv::Join(lines, "\n");
}

// Looks at the element's own kind and not at its ancestors: a path inside defs still gives true,
// so a walk of the tree has to stop at defs itself.
bool SVGIsRenderedElement(const TSVGElement& element) {
  static constexpr kiv::TSet<TSVGElementKind> NotRendered{
      ekDefs,     ekSymbol, ekTitle,   ekDesc,           ekMetadata,       ekStyle,  ekMarker,
      ekClipPath, ekMask,   ekPattern, ekLinearGradient, ekRadialGradient, ekForeign};
  return !NotRendered.Contains(element.Kind());
}

}  // namespace kivsvg
