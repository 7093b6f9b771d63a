// How keys become events, for both drivers. Modifiers are TModifierBit values.

#pragma once

#include <kivterm/driver.h>

#include "emulator/keytables.h"

namespace kivterm {

void QueueCharacter(TInputQueues& input, char32_t c);

// A key without a scan code for Alt is queued as ESC and its character, which reaches the host the same way.
void QueueAltCharacter(TInputQueues& input, char32_t c);

// The key whose sequence has this number and final character, if there is one.
void QueueSpecialKey(TInputQueues& input, int number, char final, int modifiers);

// Follows a button; the wheel's are released at once.
void QueueButton(TInputQueues& input, TMouseEvent& state, TPointingDeviceButton button, bool pressed);

}  // namespace kivterm
