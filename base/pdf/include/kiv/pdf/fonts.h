// Measuring text: in the standard fonts, which every viewer has, and in font files.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/pdf/types.h>

namespace kiv {

// Text in code page 1252, the encoding of the standard fonts.
using TCP1252String = std::string;

// What the code page lacks becomes "?".
TCP1252String Utf8ToCP1252(std::string_view text);

inline constexpr int StandardFontUnitsPerEm = 2048;
using TPDFFontWidths = std::array<uint16_t, 256>;

// The advance of each byte of a TCP1252String. `name` is exactly that of one of the four faces of Helvetica,
// Times or Courier, such as "Times-BoldItalic"; any other raises EPDF.
const TPDFFontWidths& StandardFontWidths(std::string_view name);

inline constexpr size_t MaxFontFileSize = size_t{128} << 20;

// A TrueType or OpenType file, held in memory; of a collection, one font. Lengths are in font units. For one
// thread at a time.
class TKivFontCacheItem {
 public:
  // `face` chooses the font of a collection, by its number from 0 or by its family name, such as "Noto Sans
  // CJK SC"; empty, the first. Raises EStreamError if the file cannot be read or exceeds MaxFontFileSize, and
  // EPDF if it is no regular file, holds no outline font or no such font, or has a damaged table of
  // characters or widths.
  explicit TKivFontCacheItem(std::string_view fileName, std::string_view face = {});
  ~TKivFontCacheItem();

  // 0, the glyph for missing characters, if the font lacks the code point.
  unsigned GlyphIndex(char32_t codePoint) const;
  int AdvanceWidth(unsigned glyph) const;

  int UnitsPerEm() const;
  int Ascender() const;
  int Descender() const;  // Negative below the baseline.

  // What embedding needs: the file, the box around all glyphs, the kind of outlines, and the number by which
  // PDF text selects a glyph.
  std::string_view FileContent() const;
  TPDFDimensions GlyphBounds() const;
  bool HasCFFOutlines() const;
  // CFF outlines that are CID-keyed select glyphs by character ids of their own; other fonts by glyph index.
  bool IsCIDKeyed() const;
  unsigned CharacterId(unsigned glyph) const;

 private:
  struct TFace;
  std::unique_ptr<TFace> FFace;
};

}  // namespace kiv
