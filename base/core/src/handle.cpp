#include <kiv/core/handle.h>

#include <unistd.h>

namespace kiv {

void TDescriptor::Reset(int descriptor) noexcept {
  if (FDescriptor >= 0) close(FDescriptor);
  FDescriptor = descriptor;
}

}  // namespace kiv
