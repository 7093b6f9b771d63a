// The console's scan codes and xterm's sequences for them, for use in both directions.

#pragma once

#include <cstdint>
#include <string_view>

namespace kivterm {

// A key whose sequence ends in "~" is known by its Number, any other by its Final.
struct TSpecialKey {
  uint8_t Plain, Shift, Ctrl, Alt;  // Cursor and editing keys have no codes for Shift and Alt.
  int Number;
  char Final;

  bool IsFunctionKey() const { return Shift != 0; }
};

inline constexpr TSpecialKey SpecialKeys[] = {
    {0x3B, 0x54, 0x5E, 0x68, 1, 'P'},   // F1
    {0x3C, 0x55, 0x5F, 0x69, 1, 'Q'},   // F2
    {0x3D, 0x56, 0x60, 0x6A, 1, 'R'},   // F3
    {0x3E, 0x57, 0x61, 0x6B, 1, 'S'},   // F4
    {0x3F, 0x58, 0x62, 0x6C, 15, '~'},  // F5
    {0x40, 0x59, 0x63, 0x6D, 17, '~'},  // F6
    {0x41, 0x5A, 0x64, 0x6E, 18, '~'},  // F7
    {0x42, 0x5B, 0x65, 0x6F, 19, '~'},  // F8
    {0x43, 0x5C, 0x66, 0x70, 20, '~'},  // F9
    {0x44, 0x5D, 0x67, 0x71, 21, '~'},  // F10
    {0x85, 0x87, 0x89, 0x8B, 23, '~'},  // F11
    {0x86, 0x88, 0x8A, 0x8C, 24, '~'},  // F12
    {0x48, 0, 0x8D, 0, 1, 'A'},         // Up
    {0x50, 0, 0x91, 0, 1, 'B'},         // Down
    {0x4D, 0, 0x74, 0, 1, 'C'},         // Right
    {0x4B, 0, 0x73, 0, 1, 'D'},         // Left
    {0x47, 0, 0x77, 0, 1, 'H'},         // Home
    {0x4F, 0, 0x75, 0, 1, 'F'},         // End
    {0x52, 0, 0x92, 0, 2, '~'},         // Insert
    {0x53, 0, 0x93, 0, 3, '~'},         // Delete
    {0x49, 0, 0x84, 0, 5, '~'},         // Page Up
    {0x51, 0, 0x76, 0, 6, '~'},         // Page Down
};

inline constexpr uint8_t ShiftTabCode = 0x0F;

// The codes of Alt with a character key run along the rows of the keyboard.
struct TAltKeyRow {
  uint8_t FirstCode;
  std::string_view Characters;
};

inline constexpr TAltKeyRow AltKeyRows[] = {
    {0x10, "qwertyuiop[]"}, {0x1E, "asdfghjkl;'`"}, {0x2B, "\\zxcvbnm,./"}, {0x78, "1234567890-="}};

// The modifier parameter of a sequence is 1 plus these.
enum TModifierBit : uint8_t { mbShift = 1, mbAlt = 2, mbCtrl = 4 };

}  // namespace kivterm
