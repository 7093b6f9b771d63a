#include "http2/bufferedtransport.h"

#include <algorithm>
#include <array>

#include <kiv/core/ticks.h>
#include <kiv/net/kivhttp2consts.h>

namespace kiv {

size_t TBufferedTransport::Read(std::span<uint8_t> buffer) {
  if (buffer.empty() || !HasInput()) return 0;
  const size_t count = std::min(buffer.size(), FUnread.size());
  std::copy_n(FUnread.begin(), count, buffer.begin());
  FUnread = FUnread.subspan(count);
  return count;
}

size_t TBufferedTransport::Write(TByteSpan bytes) {
  if (FOutput.size() >= BufferSize) Flush();
  Append(FOutput, bytes);
  return bytes.size();
}

bool TBufferedTransport::HasInput() {
  if (FUnread.empty()) {
    Flush();
    if (ReadDeadline != 0 && TickMilliseconds() > ReadDeadline) {
      throw EH2FrameError(H2_NO_ERROR, "the client sends too slowly");
    }
    // Read into memory of the thread, so that a connection keeps no more than what it has been sent. A
    // transport that lets other fibers of the thread run must do so before it reads, never after.
    thread_local std::array<uint8_t, BufferSize> scratch;
    const size_t count = FTransport.Read(scratch);
    FInput.assign(scratch.begin(), scratch.begin() + static_cast<ptrdiff_t>(count));
    FUnread = FInput;
  }
  return !FUnread.empty();
}

void TBufferedTransport::ReleaseMemory() {
  if (!FUnread.empty()) return;
  Flush();
  FInput = {};
  FUnread = {};
  FOutput = {};
}

void TBufferedTransport::Flush() {
  if (FWriteFailure) std::rethrow_exception(FWriteFailure);
  try {
    FTransport.WriteBuffer(FOutput);
  } catch (...) {
    FWriteFailure = std::current_exception();
    throw;
  }
  FOutput.clear();
}

}  // namespace kiv
