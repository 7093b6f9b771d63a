// What a canvas draws with: pen, brush and font.

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <kiv/image/image.h>

namespace kiv {

// psInsideFrame draws like psSolid; psPattern uses TKivPen::Pattern.
enum TKivPenStyle : uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psInsideFrame,
  psPattern,
  psClear
};

// The colour that a pen leaves, bit by bit, from its own colour and that of the page.
enum TKivPenMode : uint8_t {
  pmBlack,
  pmWhite,
  pmNop,         // page
  pmInvert,      // ~page
  pmCopy,        // pen
  pmNotCopy,     // ~pen
  pmAnd,         // pen & page; this mode and the following ones need both colours.
  pmAndNotPage,  // pen & ~page
  pmAndNotPen,   // ~pen & page
  pmNotAnd,      // ~(pen & page)
  pmOr,          // pen | page
  pmOrNotPage,   // pen | ~page
  pmOrNotPen,    // ~pen | page
  pmNotOr,       // ~(pen | page)
  pmXor,         // pen ^ page
  pmNotXor,      // ~(pen ^ page)
};

// The result has the pen's alpha.
TKivColor PenModeColor(TKivPenMode mode, TKivColor pen, TKivColor page);

enum TKivEndCap : uint8_t { ecRounded, ecSquare, ecFlat };
enum TKivJoinStyle : uint8_t { jsRounded, jsBevel, jsMiter };

inline constexpr uint32_t SolidPenPattern = 0xFFFFFFFF;

// The patterns of psDash, psDot, psDashDot and psDashDotDot.
inline constexpr std::array<uint32_t, 4> PENPATTERNS = {0xEEEEEEEE, 0xAAAAAAAA, 0xE4E4E4E4, 0xEAEAEAEA};

struct TKivPen {
  TKivColor Color = colBlack;
  int Width = 1;  // Below 1, the thinnest line that the device can draw.
  TKivPenStyle Style = psSolid;
  TKivPenMode Mode = pmCopy;
  TKivEndCap EndCap = ecRounded;  // Dashes always end flat.
  TKivJoinStyle JoinStyle = jsRounded;
  uint32_t Pattern = SolidPenPattern;  // A bit for each pixel of length, the highest first.

  // The pattern that its style stands for.
  uint32_t StylePattern() const;
};

enum TKivBrushStyle : uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsForwardDiagonal,   // Down to the right.
  bsBackwardDiagonal,  // Up to the right.
  bsCross,
  bsDiagonalCross,
  bsImage,
  bsPattern,
};

inline constexpr int BrushPatternSize = 32;

// Hatches and patterns leave their gaps as they are.
struct TKivBrush {
  TKivColor Color = colWhite;
  TKivBrushStyle Style = bsSolid;
  const TKivCustomImage* Image = nullptr;            // Borrowed. Without pixels, bsImage draws nothing.
  std::array<uint32_t, BrushPatternSize> Pattern{};  // Rows from the top; the highest bit is leftmost.
};

struct TKivFont {
  std::string Name;
  int Size = 10;
  TKivColor Color = colBlack;
  int Orientation = 0;  // Tenths of a degree, counter-clockwise.
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeThrough = false;
};

}  // namespace kiv
