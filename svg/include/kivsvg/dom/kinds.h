// The element classes of SVG 1.1 that the package knows.

#pragma once

#include <cstdint>

// Calls ROW(name, tag, isContainer) for each. The name gives the kind ek<name> and the class
// TSVG<name>Element.
// clang-format off
#define KIVSVG_STANDARD_ELEMENTS(ROW) \
  ROW(SVG, "svg", true) \
  ROW(Group, "g", true) \
  ROW(Defs, "defs", true) \
  ROW(Symbol, "symbol", true) \
  ROW(Use, "use", false) \
  ROW(Switch, "switch", true) \
  ROW(A, "a", true) \
  ROW(Rect, "rect", false) \
  ROW(Circle, "circle", false) \
  ROW(Ellipse, "ellipse", false) \
  ROW(Line, "line", false) \
  ROW(Polyline, "polyline", false) \
  ROW(Polygon, "polygon", false) \
  ROW(Path, "path", false) \
  ROW(Image, "image", false) \
  ROW(Text, "text", true) \
  ROW(TSpan, "tspan", true) \
  ROW(TextPath, "textPath", true) \
  ROW(TRef, "tref", true) \
  ROW(AltGlyph, "altGlyph", true) \
  ROW(AltGlyphDef, "altGlyphDef", true) \
  ROW(AltGlyphItem, "altGlyphItem", true) \
  ROW(GlyphRef, "glyphRef", false) \
  ROW(LinearGradient, "linearGradient", false) \
  ROW(RadialGradient, "radialGradient", false) \
  ROW(Stop, "stop", false) \
  ROW(Pattern, "pattern", true) \
  ROW(Marker, "marker", true) \
  ROW(ClipPath, "clipPath", true) \
  ROW(Mask, "mask", true) \
  ROW(Filter, "filter", true) \
  ROW(FeBlend, "feBlend", false) \
  ROW(FeColorMatrix, "feColorMatrix", false) \
  ROW(FeComponentTransfer, "feComponentTransfer", true) \
  ROW(FeComposite, "feComposite", false) \
  ROW(FeConvolveMatrix, "feConvolveMatrix", false) \
  ROW(FeDiffuseLighting, "feDiffuseLighting", true) \
  ROW(FeDisplacementMap, "feDisplacementMap", false) \
  ROW(FeDistantLight, "feDistantLight", false) \
  ROW(FeFlood, "feFlood", false) \
  ROW(FeFuncA, "feFuncA", false) \
  ROW(FeFuncB, "feFuncB", false) \
  ROW(FeFuncG, "feFuncG", false) \
  ROW(FeFuncR, "feFuncR", false) \
  ROW(FeGaussianBlur, "feGaussianBlur", false) \
  ROW(FeImage, "feImage", false) \
  ROW(FeMerge, "feMerge", true) \
  ROW(FeMergeNode, "feMergeNode", false) \
  ROW(FeMorphology, "feMorphology", false) \
  ROW(FeOffset, "feOffset", false) \
  ROW(FePointLight, "fePointLight", false) \
  ROW(FeSpecularLighting, "feSpecularLighting", true) \
  ROW(FeSpotLight, "feSpotLight", false) \
  ROW(FeTile, "feTile", false) \
  ROW(FeTurbulence, "feTurbulence", false) \
  ROW(Style, "style", false) \
  ROW(Title, "title", false) \
  ROW(Desc, "desc", false) \
  ROW(Metadata, "metadata", false) \
  ROW(View, "view", false)
// clang-format on

namespace kivsvg {

// The standard class that an element is, or derives from.
enum TSVGElementKind : uint8_t {
  // Value 0. The public constructor of TSVGElement passes it, so a class that derives straight
  // from TSVGElement through that constructor reports this kind too, whatever its tag.
  ekUnknown,
  // Passed only by TSVGForeignElement, which keeps the namespace itself in NamespaceURI. Like
  // ekUnknown it stands outside the table, because it belongs to no single tag.
  ekForeign,
// Uses the name alone and drops the tag and the container flag. The comma belongs to the macro
// because the rows have no separator between them. dom/classes.h expands the same table into class
// aliases that refer to these names, so a new row gives both the kind and its alias.
#define KIVSVG_KIND(name, tag, isContainer) ek##name,
  // Values follow the order of the rows after the two above: ekSVG is 2, ekGroup is 3, and ekView,
  // the last of 60 rows, is 61. A row put in the middle renumbers all kinds after it, and uint8_t
  // ends at 255.
  KIVSVG_STANDARD_ELEMENTS(KIVSVG_KIND)
#undef KIVSVG_KIND
};

}  // namespace kivsvg
