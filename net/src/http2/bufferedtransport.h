#pragma once

#include <cstdint>
#include <exception>

#include <kiv/core/stream.h>

namespace kiv {

// Buffers both directions of a stream, which it borrows. What was written goes out before any wait for input,
// so a batch of requests is answered with one write.
class TBufferedTransport final : public TStream {
 public:
  explicit TBufferedTransport(TStream& transport) : FTransport(transport) {}

  size_t Read(std::span<uint8_t> buffer) override;
  size_t Write(TByteSpan bytes) override;

  // Waits for input. False at its end.
  bool HasInput();

  // Whether input has come that has not been read, without waiting.
  bool HasBufferedInput() const { return !FUnread.empty(); }

  // The tick after which the transport is not read again: a read that would wait raises EH2FrameError with
  // NO_ERROR. 0 for none.
  int64_t ReadDeadline = 0;

  // For a connection that is about to wait long: flushes, and frees the buffers if no input is left in them.
  void ReleaseMemory();

  // A write that fails may leave half a frame behind, so every later one raises the same error.
  void Flush();

 private:
  static constexpr size_t BufferSize = 64 << 10;

  TStream& FTransport;
  TBytes FInput;
  TByteSpan FUnread;  // Within FInput.
  TBytes FOutput;
  std::exception_ptr FWriteFailure;
};

}  // namespace kiv
