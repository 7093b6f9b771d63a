/*
 * Mixes a pen colour with the page bit by bit according to a pen mode, and turns a pen style into
 * the 32 bits of its dash pattern.
 */
#include <kiv/pdfcanvas/tools.h>

namespace kiv {

TKivColor PenModeColor(TKivPenMode mode, TKivColor pen, TKivColor page) {
  // By mode, the result for (pen, page) = (1, 1), (1, 0), (0, 1) and (0, 0).
  static constexpr uint8_t truthTables[] = {0b0000, 0b1111, 0b1010, 0b0101, 0b1100, 0b0011, 0b1000, 0b0100,
                                            0b0010, 0b0111, 0b1110, 0b1101, 0b1011, 0b0001, 0b0110, 0b1001};
  const auto combine = [table = truthTables[mode]](unsigned a, unsigned b) {
    // The complements also set bits above the 16 of a channel, and the cast drops them. Table
    // 0b0110 with 0xFFFF over 0x00FF gives 0xFF00.
    return static_cast<uint16_t>((table & 8 ? a & b : 0) | (table & 4 ? a & ~b : 0) |
                                 (table & 2 ? ~a & b : 0) | (table & 1 ? ~a & ~b : 0));
  };
  return {combine(pen.Red, page.Red), combine(pen.Green, page.Green), combine(pen.Blue, page.Blue),
          pen.Alpha};
}

uint32_t TKivPen::StylePattern() const {
  if (Style >= psDash && Style <= psDashDotDot) return PENPATTERNS[Style - psDash];
  return Style == psPattern ? Pattern : SolidPenPattern;
}

}  // namespace kiv
