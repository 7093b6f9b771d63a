#include "http2/bufferedtransport.h"

#include <algorithm>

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
    FUnread = TByteSpan(FInput).first(FTransport.Read(FInput));
  }
  return !FUnread.empty();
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
