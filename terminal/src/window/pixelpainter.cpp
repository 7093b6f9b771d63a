/*
 * Paints a frame of terminal cells into a buffer of pixels and redraws only the cells that differ
 * from what is shown. Paint works the cursor and the blinking into each cell's flags and compares
 * the result with FShown, which must therefore stay in step with FPixels. PaintCell lays down the
 * background, then the glyphs from FFont, then the lines. Glyphs are clipped to their cell's box,
 * so a cell can be redrawn without touching its neighbours.
 */
#include "window/pixelpainter.h"

#include <algorithm>

#include <kiv/core/unicode.h>

namespace kivterm {
namespace {

uint32_t ToRGB(TColor color) {
  // Colours below cDefaultForeground are direct indices into the palette. Of the rest, the default
  // foreground becomes light grey and anything else black.
  if (color < cDefaultForeground) return PaletteData[color];
  return PaletteData[color == cDefaultForeground ? cLightGray : cBlack];
}

// Blends each channel by itself. Coverage 0 gives exactly `below` and 255 exactly `above`; 128
// between 0 and 200 gives 25600 / 255 = 100.
uint32_t Mix(uint32_t below, uint32_t above, uint32_t coverage) {
  uint32_t mixed = 0;
  for (const int shift : {0, 8, 16}) {
    mixed |= ((below >> shift & 0xFF) * (255 - coverage) + (above >> shift & 0xFF) * coverage) / 255 << shift;
  }
  return mixed;
}

// Joiners and variation selectors, which have no shape of their own.
bool IsInvisible(char32_t c) { return (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F); }

}  // namespace

bool TPixelPainter::Paint(const TFrame& frame, bool showBlinkingText, bool showCursor) {
  bool changed = std::exchange(FSize, frame.Size) != frame.Size;
  if (changed) {
    // Forgets what was shown. A cell equal to a default TFrameCell is then not painted at all, so
    // the plain background has to serve for it.
    FShown.assign(frame.Cells.size(), {});
    FPixels.assign(static_cast<size_t>(Width()) * Height(), ToRGB(cDefaultBackground));
  }
  // The value -1 lies in no cell, so a hidden cursor needs no test in the loop.
  const int cursor = showCursor && frame.CursorVisible ? frame.CursorY * FSize.Width + frame.CursorX : -1;
  for (int i = 0; i < std::ssize(FShown); ++i) {
    TFrameCell wanted = frame.Cells[i];
    TRenditionFlags& flags = wanted.Cell.Attribute.RenditionFlags;
    // Hiding is done through the flags, so that a change of the blinking phase shows up in the
    // comparison below.
    if (!showBlinkingText && flags.ContainsAny({rfBlinkSlow, rfBlinkFast})) flags.Include(rfInvisible);
    // The flag is flipped, not set, so the cursor stands out on inverse text too. A cell at 10
    // with a span of 2 shows the cursor for both 10 and 11.
    if (cursor >= i && cursor < i + wanted.Span) flags.Set(rfInverse, !flags.Contains(rfInverse));
    if (wanted == FShown[i]) continue;
    const int width = FFont.CellWidth(), height = FFont.CellHeight();
    if (wanted.Span > 0) {
      // With 80 columns and cells of 10 by 20 pixels, cell 85 is column 5 of row 1, at 50, 20.
      PaintCell(wanted.Cell,
                {i % FSize.Width * width, i / FSize.Width * height, wanted.Span * width, height});
    }
    FShown[i] = std::move(wanted);
    changed = true;
  }
  return changed;
}

void TPixelPainter::PaintCell(const TCell& cell, TBox box) {
  const TRenditionFlags flags = cell.Attribute.RenditionFlags;
  uint32_t ink = ToRGB(cell.Attribute.ForegroundColor), paper = ToRGB(cell.Attribute.BackgroundColor);
  // The swap comes before the fading, so faint text is mixed with the background that it really
  // stands on.
  if (flags.Contains(rfInverse)) std::swap(ink, paper);
  if (flags.Contains(rfFaint)) ink = Mix(paper, ink, 160);
  FillRows(box, 0, box.Height, paper);
  // The background is already painted, which wipes the old content. Underlines and strokes are
  // left out along with the text.
  if (flags.Contains(rfInvisible)) return;

  const std::u16string& text = cell.ExtendedGraphemeCluster;
  for (size_t position = 0; position < text.size();) {
    // Must be read before NextCodePoint, which moves the position on.
    const bool isBase = position == 0;
    const char32_t c = kiv::NextCodePoint(text, position);
    if (IsInvisible(c)) continue;
    const TGlyph& glyph = FFont.Glyph(c, flags.Contains(rfBold), flags.Contains(rfItalicized));
    // The offset of a mark that does not advance counts from the end of the character before it,
    // so it is shifted by the box width: in a box of 10, a Left of -7 becomes 3.
    PaintGlyph(glyph, isBase || glyph.Advances ? 0 : box.Width, box, ink);
  }
  if (flags.ContainsAny({rfUnderlined, rfDoublyUnderlined})) FillRows(box, FFont.Baseline() + 1, 1, ink);
  if (flags.Contains(rfDoublyUnderlined)) FillRows(box, FFont.Baseline() + 3, 1, ink);
  if (flags.Contains(rfCrossedOut)) FillRows(box, box.Height / 2, 1, ink);
}

void TPixelPainter::PaintGlyph(const TGlyph& glyph, int shift, TBox box, uint32_t color) {
  const int left = glyph.Left + shift;
  // The limits are within the box, while the index into Coverage is within the glyph, so parts
  // that stick out are skipped without upsetting the rest.
  for (int y = std::max(glyph.Top, 0); y < std::min(glyph.Top + glyph.Height, box.Height); ++y) {
    uint32_t* row = &FPixels[static_cast<size_t>(box.Top + y) * Width() + box.Left];
    for (int x = std::max(left, 0); x < std::min(left + glyph.Width, box.Width); ++x) {
      row[x] = Mix(row[x], color, glyph.Coverage[(y - glyph.Top) * glyph.Width + x - left]);
    }
  }
}

void TPixelPainter::FillRows(TBox box, int first, int count, uint32_t color) {
  // Rows outside the box are dropped, so an underline that falls below a low cell is simply not
  // drawn.
  for (int y = std::max(first, 0); y < std::min(first + count, box.Height); ++y) {
    std::fill_n(&FPixels[static_cast<size_t>(box.Top + y) * Width() + box.Left], box.Width, color);
  }
}

}  // namespace kivterm
