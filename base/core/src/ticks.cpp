#include <kiv/core/ticks.h>

#include <chrono>

namespace kiv {

int64_t TickMicroseconds() {
  return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::microseconds(1);
}

int64_t TickMilliseconds() { return TickMicroseconds() / 1000; }

}  // namespace kiv
