// A clock for measuring intervals: it never goes back, and its zero is some moment in the past.

#pragma once

#include <cstdint>

namespace kiv {

int64_t TickMicroseconds();
int64_t TickMilliseconds();

}  // namespace kiv
