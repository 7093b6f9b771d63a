// Kerning of glyph pairs from a face's own tables.

#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <unordered_map>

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

 private:
  struct TShaper;

  double Shaped(uint32_t left, uint32_t right);

  FT_Face FFace;
  std::unique_ptr<TShaper> FShaper;  // Made on first use, for a face without a `kern` table.
  bool FNoShaper = false;            // HarfBuzz could not be loaded.
  std::unordered_map<uint64_t, double> FKnown;
};

}  // namespace kivsvg
