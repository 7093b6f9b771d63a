/*
 * Offers blocking reads and writes on one stream of a shared connection. The connection is touched
 * only under the core's lock, and changes are flushed at once so that they need not wait for the
 * next poll. Read and Write then wait on the link until their condition holds or Timeout passes.
 */
#include "quic/endpoint/core.h"

namespace kivquic {

EQuicStreamError EQuicStreamError::CreateReset(uint64_t errorCode) {
  EQuicStreamError error("Stream reset by the peer with error " + std::to_string(errorCode));
  error.IsReset = true;
  error.ErrorCode = errorCode;
  return error;
}

size_t TQuicStreamAdapter::Read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return 0;
  TQuicLock lock = FLink->Core->Lock();
  TQuicConnection& connection = FLink->Conn();
  size_t count = 0;
  const bool ready = FLink->Wait(lock, Timeout, [&] {
    // Noted before each read and never unset, so IsEarlyData still answers true after the
    // connection has stopped reporting it.
    FEarlyData |= connection.StreamIsEarly(FStreamId);
    count = connection.ReadStream(FStreamId, buffer);
    if (uint64_t code = 0; count == 0 && connection.StreamReset(FStreamId, code)) FResetCode = code;
    FLink->Flush();  // The peer may be due more credit.
    return count > 0 || FResetCode || connection.State() >= qcsClosing ||
           connection.StreamFinished(FStreamId);
  });

  // Bytes already read win over a reset, a closure or a timeout, which a later call reports. For a
  // buffer with room, 0 therefore means the end of the stream.
  if (count > 0) return count;
  if (FResetCode) throw EQuicStreamError::CreateReset(*FResetCode);
  if (connection.State() >= qcsClosing) throw EQuicStreamError("Connection closed");
  if (!ready) throw EQuicStreamError("Read timeout");
  return 0;
}

size_t TQuicStreamAdapter::Write(TByteSpan bytes) {
  TQuicLock lock = FLink->Core->Lock();
  TQuicConnection& connection = FLink->Conn();
  // The whole span is queued before the wait, so a timeout does not take it back, and repeating
  // the call would send it twice.
  if (!connection.WriteStream(FStreamId, bytes, false)) throw EQuicStreamError("Cannot write to the stream");
  FLink->Flush();

  const auto drained = [&] {
    return connection.StreamBuffered(FStreamId) <= MaxBuffered || connection.State() != qcsEstablished;
  };
  if (!FLink->Wait(lock, Timeout, drained)) throw EQuicStreamError("Write timeout");
  return bytes.size();
}

void TQuicStreamAdapter::Finish() {
  const TQuicLock lock = FLink->Core->Lock();
  FLink->Conn().WriteStream(FStreamId, {}, true);
  FLink->Flush();
}

void TQuicStreamAdapter::Reset(uint64_t errorCode) {
  const TQuicLock lock = FLink->Core->Lock();
  FLink->Conn().ResetStream(FStreamId, errorCode);
  FLink->Flush();
}

bool TQuicStreamAdapter::IsEarlyData() const {
  const TQuicLock lock = FLink->Core->Lock();
  return FEarlyData || FLink->Conn().StreamIsEarly(FStreamId);
}

}  // namespace kivquic
