/*
 * Sorts font names into generic kinds, describes font requests and turns placed glyphs into path
 * outlines. Name lookups go through TryKeyword, so they trim and ignore case. A run of glyphs
 * takes each outline from the font, moves it by the glyph's Placement and adds it to one path.
 */
#include <kivsvg/types/font.h>

#include <kiv/core/text.h>
#include <kivsvg/types/basics.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

// The position of a name becomes its TSVGGenericFamily value, so the order must follow the
// enumeration.
constexpr std::string_view GenericNames[] = {"", "serif", "sans-serif", "cursive", "fantasy", "monospace"};

constexpr std::string_view SansSerifFamilies[] = {
    "arial",          "arial black",    "arial narrow", "calibri",
    "candara",        "century gothic", "corbel",       "franklin gothic medium",
    "futura",         "geneva",         "gill sans",    "helvetica",
    "helvetica neue", "lucida grande",  "lucida sans",  "lucida sans unicode",
    "ms sans serif",  "myriad",         "optima",       "segoe ui",
    "tahoma",         "trebuchet ms",   "verdana"};
constexpr std::string_view SerifFamilies[] = {"baskerville",     "book antiqua",
                                              "bookman",         "bookman old style",
                                              "cambria",         "century schoolbook",
                                              "charter",         "constantia",
                                              "didot",           "garamond",
                                              "georgia",         "hoefler text",
                                              "ms serif",        "new century schoolbook",
                                              "palatino",        "palatino linotype",
                                              "rockwell",        "times",
                                              "times new roman", "utopia"};
constexpr std::string_view MonospaceFamilies[] = {"andale mono", "consolas", "courier", "courier new",
                                                  "lucida console"};

constexpr std::pair<TKeywords, TSVGGenericFamily> KnownFamilies[] = {
    {SansSerifFamilies, gfSansSerif}, {SerifFamilies, gfSerif}, {MonospaceFamilies, gfMonospace}};

}  // namespace

TSVGFontStretch SVGFontStretchOf(std::string_view text) {
  TSVGFontStretch stretch = fsNormal;
  TryKeyword(text, SVGFontStretchNames, stretch);
  return stretch;
}

TSVGGenericFamily SVGGenericFamilyOf(std::string_view name) {
  TSVGGenericFamily family = gfNone;
  TryKeyword(name, GenericNames, family);
  return family;
}

TSVGGenericFamily SVGFamilyKindOf(std::string_view name) {
  for (const auto& [names, kind] : KnownFamilies) {
    // The position found is of no use here; index only gives TryKeyword somewhere to write it.
    if (size_t index = 0; TryKeyword(name, names, index)) return kind;
  }
  return gfNone;
}

// The index counts from 1 and ends up past the comma that closed the name. For Arial,,Times it
// goes from 1 to 6 and then, with the empty entry skipped, to 13. An entry of blanks also gives an
// empty name, so the end is reached when index exceeds the size, not when the result is empty.
std::string_view SVGNextFamily(std::string_view families, size_t& index) {
  const size_t start = std::min(families.find_first_not_of(',', index - 1), families.size());
  const size_t end = std::min(families.find(',', start), families.size());
  index = end + 1;
  return kiv::Unquoted(kiv::Trim(families.substr(start, end - start)));
}

std::string TSVGFontRequest::ToString() const {
  return kiv::Concat("families=\"", Families, "\" size=", SVGFormatFloat(Size),
                     " weight=", std::to_string(Weight), " style=", SVGFontStyleNames[Style],
                     " variant=", SVGFontVariantNames[Variant], " stretch=", SVGFontStretchName(Stretch));
}

TSVGMatrix TSVGGlyph::Placement() const {
  TSVGMatrix matrix = TSVGMatrix::Translation(X, Y);
  // Compose applies its left side first, so the outline is stretched, then turned, then moved to
  // X, Y. Another order would turn or stretch the position too.
  if (Rotation != 0) matrix = TSVGMatrix::Rotation(Rotation).Compose(matrix);
  if (Stretch > 0 && Stretch != 1) matrix = TSVGMatrix::Scaling(Stretch, 1).Compose(matrix);
  return matrix;
}

std::string TSVGGlyph::ToString() const {
  std::string text = kiv::Concat("glyph ", std::to_string(Index), " ", TSVGPoint{X, Y}.ToString());
  if (Rotation != 0) text += " " + SVGFormatFloat(Rotation);
  if (Stretch > 0 && Stretch != 1) text += " stretch " + SVGFormatFloat(Stretch);
  return text;
}

bool SVGAppendGlyphRun(const ISVGFont* font, std::span<const TSVGGlyph> glyphs, TSVGPath& path) {
  if (!font) return false;
  bool appended = false;
  TSVGPath outline;
  for (const TSVGGlyph& glyph : glyphs) {
    // Clearing keeps the previous glyph out of this one even if the font only adds to the path.
    outline.Clear();
    // A glyph without an outline is skipped, and one usable glyph is enough for a result of true.
    if (!font->GetGlyphOutline(glyph.Index, outline)) continue;
    path.Append(outline, glyph.Placement());
    appended = true;
  }
  return appended;
}

}  // namespace kivsvg
