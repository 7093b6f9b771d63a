// Kerning of glyph pairs, and shaping of runs, from a face's own tables.

#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <kivsvg/types/font.h>

namespace kivsvg {

// Reads the old `kern` table through FreeType where the face has one, and else the pair adjustments of the
// OpenType GPOS table through HarfBuzz, which is loaded at run time. Answers are kept for each pair. One
// thread at a time.
class TPairKerning {
 public:
  // Borrows the face, which must outlive this.
  explicit TPairKerning(FT_Face face);
  ~TPairKerning();

  // In design units; positive values bring the right glyph closer. 0 for a pair that is not kerned.
  double Of(uint32_t left, uint32_t right);

  // Shapes a run through HarfBuzz, in design units, with or without the font's kerning. False if HarfBuzz
  // cannot be loaded.
  bool ShapeRun(std::span<const char32_t> codePoints, bool rightToLeft, bool kerning,
                std::vector<TSVGShapedGlyph>& glyphs);

 private:
  struct TShaper;

  bool HasShaper();
  double Shaped(uint32_t left, uint32_t right);

  FT_Face FFace;
  std::unique_ptr<TShaper> FShaper;  // Made on first use, for a face without a `kern` table.
  bool FNoShaper = false;            // HarfBuzz could not be loaded.
  std::unordered_map<uint64_t, double> FKnown;
};

}  // namespace kivsvg
