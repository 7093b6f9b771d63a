// The operating system's random source, fit for keys and session ids. Threads may share it.

#pragma once

#include <cstdint>
#include <span>

#include <kiv/core/bytes.h>

namespace kiv {

// Both raise EError if the source fails; they never fall back to a weaker one.
void FillRandom(std::span<uint8_t> buffer);
TBytes RandomBytes(size_t count);

}  // namespace kiv
