/*
 * Chooses fonts for the canvas and measures text in them. A font is either one of the twelve
 * standard ones in the table, measured by its built-in widths, or a font file, measured through
 * its cache item; FCacheItem being null tells the two apart. Lengths in font units are scaled to
 * the requested size at the end.
 */
#include "pdf/canvasfont.h"

#include <kiv/core/arithmetic.h>
#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

namespace kiv {
namespace {

// Each family is plain, bold, italic, and both.
enum TFamily : uint8_t { faHelvetica = 0, faTimes = 4, faCourier = 8 };

// CoreFontFor computes indices into this table, so the rows must keep the order of TFamily, and
// within a family plain, bold, italic, both.
constexpr TCoreFont COREFONTS[] = {
    {"Helvetica", 718, -207, -100, 50, 523},         {"Helvetica-Bold", 718, -207, -100, 50, 532},
    {"Helvetica-Oblique", 718, -207, -100, 50, 523}, {"Helvetica-BoldOblique", 718, -207, -100, 50, 532},
    {"Times-Roman", 683, -217, -100, 50, 450},       {"Times-Bold", 683, -217, -100, 50, 461},
    {"Times-Italic", 683, -217, -100, 50, 441},      {"Times-BoldItalic", 683, -217, -100, 50, 462},
    {"Courier", 629, -157, -100, 50, 426},           {"Courier-Bold", 629, -157, -100, 50, 439},
    {"Courier-Oblique", 629, -157, -100, 50, 426},   {"Courier-BoldOblique", 629, -157, -100, 50, 439},
};

TFamily FamilyOf(std::string_view name) {
  const auto has = [name](std::string_view word) { return ContainsText(name, word); };
  // Tested first, so a name with both "sans" and "mono" gets the fixed-width family.
  if (has("courier") || has("mono")) return faCourier;
  return has("times") || has("roman") || (has("serif") && !has("sans")) ? faTimes : faHelvetica;
}

std::string_view BareName(std::string_view fileName) {
  const std::string_view name = ExtractFileName(fileName);
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

}  // namespace

// "a.ttc:1" gives "a.ttc" and "1". In a path such as "C:\a.ttc" the colon follows a part without a
// collection's extension, so the name stays whole. The results are views into the name and must
// not outlive it.
std::pair<std::string_view, std::string_view> FontFileAndFace(std::string_view name) {
  const size_t colon = name.rfind(':');
  if (colon == name.npos || colon + 1 == name.size() || FileExists(name)) return {name, {}};
  const std::string_view file = name.substr(0, colon);
  const std::string_view extension = ExtractFileExt(file);
  if (!SameText(extension, ".ttc") && !SameText(extension, ".otc")) return {name, {}};
  return {file, name.substr(colon + 1)};
}

const TCoreFont& CoreFontFor(const TKivFont& font) {
  for (const TCoreFont& row : COREFONTS) {
    if (SameText(row.Name, font.Name)) return row;
  }
  // Bold italic Times is 4 + 1 + 2 = 7, Times-BoldItalic. An exact name, matched above, ignores
  // the bold and italic flags.
  return COREFONTS[FamilyOf(font.Name) + (font.Bold ? 1 : 0) + (font.Italic ? 2 : 0)];
}

TPDFCanvasFont::TPDFCanvasFont(TPDFDocument& document, const TCoreFont& font)
    : FCoreFont(font), FDocFontIndex(document.AddFont(font.Name)) {}

// FCacheItem is declared before FDocFontIndex and so is ready when the font is added with it; keep
// that order.
TPDFCanvasFont::TPDFCanvasFont(TPDFDocument& document, std::string_view fileName)
    : FCacheItem(document.FontFile(FontFileAndFace(fileName).first, FontFileAndFace(fileName).second)),
      FDocFontIndex(document.AddFont(FCacheItem, BareName(FontFileAndFace(fileName).first))) {}

double TPDFCanvasFont::TextPoints(std::string_view text, int size) const {
  double sum = 0;
  if (!FCacheItem) {
    const TPDFFontWidths& widths = StandardFontWidths(FCoreFont.Name);
    // The widths are looked up by CP1252 code, hence the conversion. The cast keeps bytes from 128
    // up from becoming negative indices.
    for (const char byte : Utf8ToCP1252(text)) sum += widths[static_cast<uint8_t>(byte)];
    return size * sum / StandardFontUnitsPerEm;
  }
  // NextCodePoint moves the position on, so the loop has no step of its own.
  for (size_t position = 0; position < text.size();) {
    sum += FCacheItem->AdvanceWidth(FCacheItem->GlyphIndex(NextCodePoint(text, position)));
  }
  return size * sum / FCacheItem->UnitsPerEm();
}

TKivTextMetric TPDFCanvasFont::Metrics(int size) const {
  const int ascender = FCacheItem ? FCacheItem->Ascender() : FCoreFont.Ascender;
  const int descender = FCacheItem ? FCacheItem->Descender() : FCoreFont.Descender;
  const int unitsPerEm = FCacheItem ? FCacheItem->UnitsPerEm() : 1000;
  const auto pixels = [&](double units) { return Round(units * size / unitsPerEm); };
  // Each length is rounded by itself, so the height can differ from the sum of the other two:
  // Helvetica at size 8 gives 6, 2 and 7. The descender comes out positive.
  return {pixels(ascender), pixels(-descender), pixels(ascender - descender)};
}

}  // namespace kiv
