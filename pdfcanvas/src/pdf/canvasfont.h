#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include <kiv/pdf/document.h>
#include <kiv/pdfcanvas/canvas.h>

namespace kiv {

// A standard font. Lengths are in thousandths of its size, upwards from the baseline.
struct TCoreFont {
  std::string_view Name;
  int16_t Ascender = 0;
  int16_t Descender = 0;
  int16_t UnderlinePosition = -100;
  int16_t UnderlineThickness = 50;
  int16_t XHeight = 500;
};

// The file that a font's name names, and the font of a collection that it chooses: "FILE:FACE" is the font
// FACE, by its number from 0 or its family name, of a collection FILE (.ttc or .otc), unless the whole name
// is a file.
std::pair<std::string_view, std::string_view> FontFileAndFace(std::string_view name);

// The standard font that comes closest.
const TCoreFont& CoreFontFor(const TKivFont& font);

// A font that a canvas has added to its document, with what it takes to measure text in it.
class TPDFCanvasFont {
 public:
  TPDFCanvasFont(TPDFDocument& document, const TCoreFont& font);
  TPDFCanvasFont(TPDFDocument& document, std::string_view fileName);

  int DocFontIndex() const { return FDocFontIndex; }

  // Says where lines under and through the text go. A font file has the defaults.
  const TCoreFont& CoreFont() const { return FCoreFont; }

  double TextPoints(std::string_view text, int size) const;
  TKivTextMetric Metrics(int size) const;

 private:
  TCoreFont FCoreFont;
  std::shared_ptr<const TKivFontCacheItem> FCacheItem;  // Null for a standard font.
  int FDocFontIndex;
};

}  // namespace kiv
