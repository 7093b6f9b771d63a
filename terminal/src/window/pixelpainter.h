#pragma once

#include <span>
#include <vector>

#include <kivterm/driver.h>

#include "window/cellfont.h"

namespace kivterm {

// Keeps a picture of the screen, and repaints the cells of it that change.
class TPixelPainter {
 public:
  explicit TPixelPainter(const std::string& fontFile) : FFont(fontFile) {}

  const TCellFont& Font() const { return FFont; }

  // The flags give the phases of blinking. False if the picture is as it was.
  bool Paint(const TFrame& frame, bool showBlinkingText, bool showCursor);

  int Width() const { return FSize.Width * FFont.CellWidth(); }
  int Height() const { return FSize.Height * FFont.CellHeight(); }
  std::span<uint32_t> Pixels() { return FPixels; }  // 0xRRGGBB, row after row.

 private:
  struct TBox {
    int Left, Top, Width, Height;
  };

  void PaintCell(const TCell& cell, TBox box);
  void PaintGlyph(const TGlyph& glyph, int shift, TBox box, uint32_t color);
  void FillRows(TBox box, int first, int count, uint32_t color);

  TCellFont FFont;
  TScreenSize FSize{0, 0};
  std::vector<TFrameCell> FShown;
  std::vector<uint32_t> FPixels;
};

}  // namespace kivterm
