#pragma once

#include <SDL_events.h>

#include <kivterm/driver.h>

namespace kivterm {

// SDL reports most keys twice: as a key and as text. Between them, these queue each once.
void QueueKeyDown(TInputQueues& input, const SDL_Keysym& key);
void QueueText(TInputQueues& input, std::string_view text, uint16_t heldModifiers);

}  // namespace kivterm
