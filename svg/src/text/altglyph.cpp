// Finding the glyphs of SVG fonts that an altGlyph names (SVG 1.1, section 10.14).

#include <kivsvg/svgfont.h>

#include "text/content.h"

namespace kivsvg {
namespace {

// Looks up glyphs for one altGlyph. Effort refers to the caller's counter, which is why const
// methods can raise it.
struct TGlyphFinder {
  ISVGFontProvider& Fonts;
  double Size;
  size_t& Effort;

  // Adds the glyph element that `reference` names.
  bool AddGlyphNamed(const TSVGElement& reference, std::vector<TAlternateGlyph>& glyphs) const {
    // The parent of the target names the font family, and the id of the target names the glyph in
    // it. Whichever of these is missing, the glyph ends up as 0, which counts as not found.
    const TSVGElement* const target = TextReferenceOf(reference);
    const std::string_view family = target && target->Parent() ? SVGFontFamilyOf(*target->Parent()) : "";
    const ISVGFont* const font = family.empty() ? nullptr : Fonts.ResolveFont({std::string(family), Size});
    const uint32_t glyph = font ? font->GetGlyphNamed(target->GetID()) : 0;
    if (glyph != 0) glyphs.push_back({font, glyph});
    return glyph != 0;
  }

  // All or nothing: one reference that cannot be found empties the list, so that no partial
  // sequence is drawn.
  std::vector<TAlternateGlyph> GlyphRefsOf(const TSVGElement& parent) const {
    std::vector<TAlternateGlyph> glyphs;
    for (const TSVGElement& child : parent.ChildElements()) {
      ++Effort;
      if (child.Kind() == ekGlyphRef && !AddGlyphNamed(child, glyphs)) return {};
    }
    return glyphs;
  }
};

}  // namespace

const TSVGElement* TextReferenceOf(const TSVGElement& element) {
  return SVGHrefTarget(element.Origin ? *element.Origin : element);
}

// The target is a glyph, a definition with direct references, or a definition with items, of which
// the first that yields glyphs wins. An empty result makes CollectAltGlyph fall back on the
// element's own text.
std::vector<TAlternateGlyph> AlternateGlyphsOf(const TSVGElement& altGlyph, ISVGFontProvider& fonts,
                                               double size, size_t& effort) {
  const TGlyphFinder finder{fonts, size, effort};
  const TSVGElement* const target = TextReferenceOf(altGlyph);
  std::vector<TAlternateGlyph> glyphs;
  if (!target || target->Kind() != ekAltGlyphDef) {
    finder.AddGlyphNamed(altGlyph, glyphs);
    return glyphs;
  }
  if (!target->FindChildElement("altGlyphItem")) return finder.GlyphRefsOf(*target);
  for (const TSVGElement& item : target->ChildElements()) {
    ++effort;
    if (item.Kind() == ekAltGlyphItem) glyphs = finder.GlyphRefsOf(item);
    if (!glyphs.empty()) break;
  }
  return glyphs;
}

}  // namespace kivsvg
