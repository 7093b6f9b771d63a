// The values that the parts of a terminal pass to each other.

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include <kiv/core/set.h>
#include <kiv/terminal/errors.h>

namespace kivterm {

// Screens are kept within these sizes, in cells.
inline constexpr int MinScreenSize = 2;
inline constexpr int MaxScreenSize = 1000;

// An index into PaletteData, or one of the two defaults. The first sixteen are not in SGR order.
enum TColor : uint32_t {
  // clang-format off
  cBlack, cBlue, cGreen, cCyan, cRed, cMagenta, cBrown, cLightGray,
  cDarkGray, cLightBlue, cLightGreen, cLightCyan, cLightRed, cLightMagenta, cYellow, cWhite,
  cColor16, cColor17, cColor18, cColor19, cColor20, cColor21, cColor22, cColor23, cColor24,
  cColor25, cColor26, cColor27, cColor28, cColor29, cColor30, cColor31, cColor32, cColor33,
  cColor34, cColor35, cColor36, cColor37, cColor38, cColor39, cColor40, cColor41, cColor42,
  cColor43, cColor44, cColor45, cColor46, cColor47, cColor48, cColor49, cColor50, cColor51,
  cColor52, cColor53, cColor54, cColor55, cColor56, cColor57, cColor58, cColor59, cColor60,
  cColor61, cColor62, cColor63, cColor64, cColor65, cColor66, cColor67, cColor68, cColor69,
  cColor70, cColor71, cColor72, cColor73, cColor74, cColor75, cColor76, cColor77, cColor78,
  cColor79, cColor80, cColor81, cColor82, cColor83, cColor84, cColor85, cColor86, cColor87,
  cColor88, cColor89, cColor90, cColor91, cColor92, cColor93, cColor94, cColor95, cColor96,
  cColor97, cColor98, cColor99, cColor100, cColor101, cColor102, cColor103, cColor104, cColor105,
  cColor106, cColor107, cColor108, cColor109, cColor110, cColor111, cColor112, cColor113, cColor114,
  cColor115, cColor116, cColor117, cColor118, cColor119, cColor120, cColor121, cColor122, cColor123,
  cColor124, cColor125, cColor126, cColor127, cColor128, cColor129, cColor130, cColor131, cColor132,
  cColor133, cColor134, cColor135, cColor136, cColor137, cColor138, cColor139, cColor140, cColor141,
  cColor142, cColor143, cColor144, cColor145, cColor146, cColor147, cColor148, cColor149, cColor150,
  cColor151, cColor152, cColor153, cColor154, cColor155, cColor156, cColor157, cColor158, cColor159,
  cColor160, cColor161, cColor162, cColor163, cColor164, cColor165, cColor166, cColor167, cColor168,
  cColor169, cColor170, cColor171, cColor172, cColor173, cColor174, cColor175, cColor176, cColor177,
  cColor178, cColor179, cColor180, cColor181, cColor182, cColor183, cColor184, cColor185, cColor186,
  cColor187, cColor188, cColor189, cColor190, cColor191, cColor192, cColor193, cColor194, cColor195,
  cColor196, cColor197, cColor198, cColor199, cColor200, cColor201, cColor202, cColor203, cColor204,
  cColor205, cColor206, cColor207, cColor208, cColor209, cColor210, cColor211, cColor212, cColor213,
  cColor214, cColor215, cColor216, cColor217, cColor218, cColor219, cColor220, cColor221, cColor222,
  cColor223, cColor224, cColor225, cColor226, cColor227, cColor228, cColor229, cColor230, cColor231,
  cColor232, cColor233, cColor234, cColor235, cColor236, cColor237, cColor238, cColor239, cColor240,
  cColor241, cColor242, cColor243, cColor244, cColor245, cColor246, cColor247, cColor248, cColor249,
  cColor250, cColor251, cColor252, cColor253, cColor254, cColor255,
  cDefaultForeground, cDefaultBackground
  // clang-format on
};

// As 0xRRGGBB: sixteen named colours, a cube with six levels, and 24 greys.
extern const std::array<uint32_t, 256> PaletteData;

// The entry of PaletteData at the smallest distance; of several, the first.
TColor FindClosestColor(uint8_t red, uint8_t green, uint8_t blue);

// To and from the numbers of SGR sequences, in which red and blue change places. Not for the defaults.
constexpr int ColorToSGR(TColor color) {
  const auto index = static_cast<int>(color);
  return index < 16 ? (index & 0b1010) | (index & 1) << 2 | (index >> 2 & 1) : index;
}
constexpr TColor ColorFromSGR(uint8_t index) {
  return static_cast<TColor>(ColorToSGR(static_cast<TColor>(index)));
}

enum TRenditionFlag : uint8_t {
  rfBold,
  rfFaint,
  rfItalicized,
  rfUnderlined,
  rfBlinkSlow,
  rfBlinkFast,
  rfInverse,
  rfInvisible,
  rfCrossedOut,
  rfDoublyUnderlined
};
using TRenditionFlags = kiv::TSet<TRenditionFlag>;

struct TAttribute {
  TColor ForegroundColor = cDefaultForeground;
  TColor BackgroundColor = cDefaultBackground;
  TRenditionFlags RenditionFlags;

  void SetForegroundColorRGB(uint8_t red, uint8_t green, uint8_t blue) {
    ForegroundColor = FindClosestColor(red, green, blue);
  }
  void SetBackgroundColorRGB(uint8_t red, uint8_t green, uint8_t blue) {
    BackgroundColor = FindClosestColor(red, green, blue);
  }
  bool operator==(const TAttribute&) const = default;
};

inline constexpr TAttribute DefaultAttribute{};

// A wide character lies in the left of its two cells; the right one is erased.
struct TCell {
  TAttribute Attribute;
  std::u16string ExtendedGraphemeCluster;

  bool Erased() const { return ExtendedGraphemeCluster.empty(); }

  // A cell that ceases to be erased holds a space.
  void SetErased(bool erased) {
    if (erased != Erased()) ExtendedGraphemeCluster = erased ? u"" : u" ";
  }
  bool operator==(const TCell&) const = default;
};

inline TCell Cell(std::u16string grapheme, const TAttribute& attribute) {
  return {attribute, std::move(grapheme)};
}
inline TCell ErasedCell(const TAttribute& attribute) { return {attribute, {}}; }

enum TScreenBuffer : uint8_t { sbNormal, sbAlternate };

using TC0Char = uint8_t;  // 0 to 31
using TC1Char = uint8_t;  // 128 to 159

enum TShiftStateElement : uint8_t {
  ssShift,
  ssLeftShift,
  ssRightShift,
  ssCtrl,
  ssLeftCtrl,
  ssRightCtrl,
  ssAlt,
  ssLeftAlt,
  ssRightAlt,
  ssAltGr,
  ssCapsLockPressed,
  ssCapsLockOn,
  ssNumLockPressed,
  ssNumLockOn,
  ssScrollLockPressed,
  ssScrollLockOn
};
using TShiftState = kiv::TSet<TShiftStateElement>;

// The bits of TKeyEvent::Flags. Pasted text comes between two events without a key that carry these.
enum TKeyEventFlag : uint8_t { kfPasteStart = 0x1, kfPasteEnd = 0x2 };

// A character beyond U+FFFF arrives as two events. The built-in keyboards leave VirtualKeyCode 0.
struct TKeyEvent {
  uint16_t VirtualKeyCode = 0;
  uint16_t VirtualScanCode = 0;  // The console's scan code is in the high byte.
  char16_t UnicodeChar = 0;      // 0 if the key has none.
  char AsciiChar = 0;
  TShiftState ShiftState;
  uint8_t Flags = 0;
};

// 1 to 3 are left, middle and right; 4 to 7 are the wheel: up, down, left and right.
enum TPointingDeviceButton : uint8_t {
  pdButton1,
  pdButton2,
  pdButton3,
  pdButton4,
  pdButton5,
  pdButton6,
  pdButton7,
  pdButton8,
  pdButton9,
  pdButton10,
  pdButton11,
  pdButton12,
  pdButton13,
  pdButton14,
  pdButton15
};
using TPointingDeviceButtonState = kiv::TSet<TPointingDeviceButton>;

// The cell under the pointer, counted from 0, and the buttons that are down.
struct TPointingDeviceEvent {
  int X = 0;
  int Y = 0;
  TPointingDeviceButtonState ButtonState;
};

}  // namespace kivterm
