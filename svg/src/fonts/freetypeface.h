// Font files as FreeType reads them. Everything here is in design units, with y growing upwards.

#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>

#include <kiv/core/handle.h>
#include <kiv/core/stringmap.h>
#include <kivsvg/freetype.h>

#include "fonts/pairkerning.h"

namespace kivsvg {

// An open file. It is shared by all fonts made from it, and loads each glyph once.
class TFreeTypeFace {
 public:
  struct TGlyph {
    FT_Glyph_Metrics Metrics;
    TSVGPath Outline;
  };

  explicit TFreeTypeFace(FT_Face face) : FFace(face), FKerning(face) {}

  FT_Face Handle() const { return FFace.get(); }
  int UnitsPerEm() const { return FFace->units_per_EM > 0 ? FFace->units_per_EM : 1000; }

  // By how much a synthetic bold glyph is wider.
  double BoldStrength() const { return UnitsPerEm() / 24.0; }

  // Null if it does not load. The metrics are those of the glyph as designed, also for a bold outline.
  const TGlyph* Glyph(uint32_t index, bool bold);

  // Of a pair of glyphs, from the `kern` table or else from GPOS; positive values tighten.
  double Kerning(uint32_t left, uint32_t right) { return FKerning.Of(left, right); }

  // In design units; false if the run cannot be shaped.
  bool Shape(std::span<const char32_t> codePoints, bool rightToLeft, bool kerning,
             std::vector<TSVGShapedGlyph>& glyphs) {
    return FKerning.ShapeRun(codePoints, rightToLeft, kerning, glyphs);
  }

 private:
  kiv::THandle<FT_FaceRec, FT_Done_Face> FFace;
  std::array<std::unordered_map<uint32_t, std::optional<TGlyph>>, 2> FGlyphs;  // As designed, and bold.
  TPairKerning FKerning;
};

class TFreeTypeLibrary {
 public:
  TFreeTypeLibrary();

  bool IsInitialized() const { return FLibrary != nullptr; }

  // What a file says of its face, if it has one. The file does not stay open.
  std::optional<TSVGFontEntry> Describe(const std::string& fileName, bool useOS2Table) const;

  // Opens a file on first use, and keeps it. Null if it cannot be opened.
  TFreeTypeFace* FaceOf(const std::string& fileName);

 private:
  std::unique_ptr<TFreeTypeFace> Open(const std::string& fileName) const;

  kiv::THandle<FT_LibraryRec_, FT_Done_FreeType> FLibrary;
  kiv::TStringMap<std::unique_ptr<TFreeTypeFace>> FFaces;
};

// A font on a face, which must outlive it. It is made bold or oblique if the request is and the entry is not.
std::unique_ptr<ISVGFont> CreateFreeTypeFont(TFreeTypeFace& face, const TSVGFontEntry& entry,
                                             const TSVGFontRequest& request, bool kerning);

}  // namespace kivsvg
