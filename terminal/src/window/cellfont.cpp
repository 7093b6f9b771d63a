/*
 * Turns characters into coverage bitmaps placed within a terminal cell, using FreeType to draw and
 * fontconfig to find fonts. The constructor settles the main face first, because its metrics fix
 * the cell size and the baseline against which Render places glyphs from other fonts too. Glyph
 * answers from a cache and calls Render on a miss, which takes the main face or else searches the
 * system's fonts in order of suitability. Faces stay open in FFaces and are shared by later
 * searches.
 */
#include "window/cellfont.h"

#include <fmt/core.h>
#include <freetype/ftsynth.h>

#include <algorithm>
#include <span>

#include <kiv/terminal/errors.h>

namespace kivterm {
namespace {

constexpr int PixelSize = 16;
constexpr int MaxCellPixels = 128;
constexpr size_t MaxCachedGlyphs = 16384;

// Adding half a pixel rounds to the nearest: 608 (9.5 pixels) gives 10 and 607 gives 9.
int ToPixels(FT_Pos sixtyFourths) { return static_cast<int>((sixtyFourths + 32) >> 6); }

FcFontSet* SortSystemFonts(FcConfig* config) {
  const kiv::THandle<FcPattern, FcPatternDestroy> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>("monospace")));
  // Both substitutions must come before the sort, which expects a completed pattern. The caller
  // owns the set that is returned.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result{};
  return FcFontSort(config, pattern.get(), FcTrue, nullptr, &result);
}

}  // namespace

TCellFont::TCellFont(const std::string& file) : FConfig(FcInitLoadConfigAndFonts()) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw kiv::ETerminal("Cannot start FreeType");
  // FLibrary is declared before FFaces, so the faces are destroyed before the library that they
  // belong to.
  FLibrary.reset(library);
  FSystemFonts.reset(SortSystemFonts(FConfig.get()));

  FMain = file.empty() ? SystemFaceFor('M') : Open(file, 0);
  // Loading the M also puts it in the glyph slot, from which the cell width is read below.
  if (!FMain || FT_Load_Char(FMain, 'M', FT_LOAD_DEFAULT) != 0) {
    throw kiv::ETerminal(fmt::format("Cannot load the font \"{}\"", file.empty() ? "monospace" : file));
  }
  const FT_Size_Metrics& metrics = FMain->size->metrics;
  FCellWidth = std::clamp(ToPixels(FMain->glyph->advance.x), 1, MaxCellPixels);
  FCellHeight = std::clamp(ToPixels(metrics.ascender - metrics.descender), 1, MaxCellPixels);
  FBaseline = ToPixels(metrics.ascender);
}

// Null if it cannot be used.
FT_Face TCellFont::Open(const std::string& file, int index) {
  // The entry is made before the file is opened and stays null on failure, so an unusable font is
  // tried only once.
  const auto [entry, isNew] = FFaces.try_emplace({file, index});
  if (FT_Face face = nullptr; isNew && FT_New_Face(FLibrary.get(), file.c_str(), index, &face) == 0) {
    entry->second.reset(face);
    // A bitmap font may lack the wanted size, and its first one is then accepted. Colour fonts get
    // no such second chance, as Render takes only grey and monochrome bitmaps.
    const bool sized =
        FT_Set_Pixel_Sizes(face, 0, PixelSize) == 0 || (!FT_HAS_COLOR(face) && FT_Select_Size(face, 0) == 0);
    if (!sized) entry->second.reset();
  }
  return entry->second.get();
}

FT_Face TCellFont::SystemFaceFor(char32_t c) {
  if (!FSystemFonts) return nullptr;
  for (const FcPattern* font : std::span(FSystemFonts->fonts, FSystemFonts->nfont)) {
    FcCharSet* characters = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetCharSet(font, FC_CHARSET, 0, &characters);
    FcPatternGetString(font, FC_FILE, 0, &file);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // Fonts that do not state their file or their characters are skipped. Both pointers belong to
    // the pattern and are not freed here.
    if (!file || !characters || !FcCharSetHasChar(characters, c)) continue;
    if (FT_Face face = Open(reinterpret_cast<const char*>(file), index)) return face;
  }
  return nullptr;
}

TGlyph TCellFont::Render(char32_t c, bool bold, bool italic) {
  FT_Face face = FT_Get_Char_Index(FMain, c) != 0 ? FMain : SystemFaceFor(c);
  // If no font has the character, the main face draws its glyph for missing characters.
  if (!face) face = FMain;
  if (FT_Load_Char(face, c, FT_LOAD_TARGET_LIGHT) != 0) return {};
  FT_GlyphSlot slot = face->glyph;
  const bool advances = slot->advance.x != 0;
  if (bold) FT_GlyphSlot_Embolden(slot);
  if (italic) FT_GlyphSlot_Oblique(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return {};

  const FT_Bitmap& bitmap = slot->bitmap;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if ((!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) || bitmap.pitch < 0) return {};
  // FreeType measures upwards from the baseline, the cell downwards from its top: a baseline of 13
  // and a bitmap_top of 10 put the glyph 3 rows down.
  TGlyph glyph{slot->bitmap_left, FBaseline - slot->bitmap_top, static_cast<int>(bitmap.width),
               static_cast<int>(bitmap.rows), advances};
  for (int y = 0; y < glyph.Height; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    // Monochrome rows hold eight pixels to a byte, the leftmost in the highest bit: x = 10 is bit
    // 5 of byte 1. They are widened to 0 or 255 so that painting needs only one format.
    for (int x = 0; x < glyph.Width; ++x)
      glyph.Coverage.push_back(mono ? (row[x / 8] >> (7 - x % 8) & 1) * 255 : row[x]);
  }
  return glyph;
}

const TGlyph& TCellFont::Glyph(char32_t c, bool bold, bool italic) {
  // Clearing drops every glyph handed out earlier. It comes before the insertion, so the one
  // returned now survives.
  if (FGlyphs.size() >= MaxCachedGlyphs) FGlyphs.clear();
  // The two low bits hold the style: a bold 'A' (65) has the key 65 * 4 + 2 = 262.
  const auto [entry, isNew] = FGlyphs.try_emplace(c << 2 | bold << 1 | italic);
  if (isNew) entry->second = Render(c, bold, italic);
  return entry->second;
}

}  // namespace kivterm
