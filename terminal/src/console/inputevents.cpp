/*
 * Turns characters, special keys and mouse buttons into events at the back of the input queues. A
 * key is queued either as UTF-16 units or as a scan code with its modifiers. Mouse events are
 * snapshots of a button state that the caller keeps between calls, so buttons still held stay set
 * in them.
 */
#include "console/inputevents.h"

#include <kiv/core/unicode.h>

namespace kivterm {
namespace {

void QueueScanCode(TInputQueues& input, size_t code, int modifiers) {
  TKeyEvent event{.VirtualScanCode = static_cast<uint16_t>(code << 8)};
  event.ShiftState.Set(ssShift, modifiers & mbShift);
  event.ShiftState.Set(ssAlt, modifiers & mbAlt);
  event.ShiftState.Set(ssCtrl, modifiers & mbCtrl);
  input.Keys.push_back(event);
}

// Alt wins over Ctrl, and Ctrl over Shift; QueueScanCode still records each of the three in
// ShiftState.
uint8_t ScanCodeOf(const TSpecialKey& key, int modifiers) {
  if (modifiers & mbAlt) return key.Alt;
  if (modifiers & mbCtrl) return key.Ctrl;
  return (modifiers & mbShift) && key.IsFunctionKey() ? key.Shift : key.Plain;
}

}  // namespace

void QueueCharacter(TInputQueues& input, char32_t c) {
  std::u16string units;
  kiv::AppendUtf16(units, c);
  for (const char16_t unit : units) {
    input.Keys.push_back({.UnicodeChar = unit, .AsciiChar = static_cast<char>(unit < 0x80 ? unit : 0)});
  }
}

void QueueAltCharacter(TInputQueues& input, char32_t c) {
  for (const auto& [first, characters] : AltKeyRows) {
    // The range is checked before the cast, which would otherwise shrink U+0171 to 0x71 and match
    // it as 'q'.
    const size_t index = c < 0x80 ? characters.find(static_cast<char>(c)) : characters.npos;
    if (index != characters.npos) return QueueScanCode(input, first + index, mbAlt);
  }
  QueueCharacter(input, '\033');
  QueueCharacter(input, c);
}

void QueueSpecialKey(TInputQueues& input, int number, char final, int modifiers) {
  if (final == 'Z') return QueueScanCode(input, ShiftTabCode, mbShift);
  for (const TSpecialKey& key : SpecialKeys) {
    if (key.Number == number && key.Final == final)
      QueueScanCode(input, ScanCodeOf(key, modifiers), modifiers);
  }
}

void QueueButton(TInputQueues& input, TMouseEvent& state, TPointingDeviceButton button, bool pressed) {
  const int bit = 1 << button;
  state.Buttons = pressed ? state.Buttons | bit : state.Buttons & ~bit;
  input.Mouse.push_back(state);
  // The press is already queued, so a wheel step gives two events; the nested call passes false
  // and goes no deeper.
  if (pressed && button >= pdButton4 && button <= pdButton7) QueueButton(input, state, button, false);
}

}  // namespace kivterm
