/*
 * Turns SDL's key presses and typed text into entries of the terminal's input queues. QueueKeyDown
 * takes special keys, Shift+Tab and control characters, and drops the rest, which arrive through
 * QueueText. QueueText in turn drops text while Ctrl is held, so that the two do not queue one key
 * twice.
 */
#include "window/windowkeys.h"

#include <kiv/core/unicode.h>

#include "console/inputevents.h"

namespace kivterm {
namespace {

// In the order of SpecialKeys.
constexpr SDL_Keycode SpecialKeycodes[] = {
    SDLK_F1,   SDLK_F2,  SDLK_F3,     SDLK_F4,     SDLK_F5,     SDLK_F6,      SDLK_F7,    SDLK_F8,
    SDLK_F9,   SDLK_F10, SDLK_F11,    SDLK_F12,    SDLK_UP,     SDLK_DOWN,    SDLK_RIGHT, SDLK_LEFT,
    SDLK_HOME, SDLK_END, SDLK_INSERT, SDLK_DELETE, SDLK_PAGEUP, SDLK_PAGEDOWN};
// The two tables are read with one index, so they must keep the same length and order.
static_assert(std::size(SpecialKeycodes) == std::size(SpecialKeys));

// The right Alt key is left to the keyboard layout, as AltGr.
int ModifiersOf(uint16_t held) {
  return (held & KMOD_SHIFT ? mbShift : 0) | (held & KMOD_LALT ? mbAlt : 0) | (held & KMOD_CTRL ? mbCtrl : 0);
}

// The control character of a key, for which no text follows; else 0.
char32_t ControlCharacter(SDL_Keycode key, int modifiers) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return '\r';
    case SDLK_BACKSPACE:
      return 0x7F;
    case SDLK_TAB:
    case SDLK_ESCAPE:
      return key;
    default:
      break;
  }
  if (!(modifiers & mbCtrl)) return 0;
  // These keys lie outside the ranges below, which keep the low five bits: 'c' is 0x63 and gives
  // 3, '[' is 0x5B and gives 0x1B.
  if (key == '/' || key == '-') return 0x1F;
  if (key == '6') return 0x1E;
  return (key >= 'a' && key <= 'z') || (key >= '[' && key <= '_') ? key & 0x1F : 0;
}

void Queue(TInputQueues& input, char32_t c, int modifiers) {
  (modifiers & mbAlt ? QueueAltCharacter : QueueCharacter)(input, c);
}

}  // namespace

void QueueKeyDown(TInputQueues& input, const SDL_Keysym& key) {
  const int modifiers = ModifiersOf(key.mod);
  for (size_t i = 0; i < std::size(SpecialKeys); ++i) {
    if (key.sym == SpecialKeycodes[i]) {
      return QueueSpecialKey(input, SpecialKeys[i].Number, SpecialKeys[i].Final, modifiers);
    }
  }
  // Must precede ControlCharacter, which would return a plain tab.
  if (key.sym == SDLK_TAB && (modifiers & mbShift)) return QueueSpecialKey(input, 1, 'Z', modifiers);
  if (const char32_t c = ControlCharacter(key.sym, modifiers)) Queue(input, c, modifiers);
}

void QueueText(TInputQueues& input, std::string_view text, uint16_t heldModifiers) {
  const int modifiers = ModifiersOf(heldModifiers);
  if (modifiers & mbCtrl) return;
  // NextCodePoint moves `position` on, which ends the loop.
  for (size_t position = 0; position < text.size();)
    Queue(input, kiv::NextCodePoint(text, position), modifiers);
}

}  // namespace kivterm
