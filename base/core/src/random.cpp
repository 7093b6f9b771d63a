#include <kiv/core/random.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <kiv/core/errors.h>

namespace kiv {

void FillRandom(std::span<uint8_t> buffer) {
  constexpr size_t MaxRequest = 256;  // What getentropy gives at once.
  while (!buffer.empty()) {
    const size_t count = std::min(buffer.size(), MaxRequest);
    if (getentropy(buffer.data(), count) != 0) {
      throw EError("The system's random source failed: " + std::generic_category().message(errno));
    }
    buffer = buffer.subspan(count);
  }
}

TBytes RandomBytes(size_t count) {
  TBytes bytes(count);
  FillRandom(bytes);
  return bytes;
}

}  // namespace kiv
