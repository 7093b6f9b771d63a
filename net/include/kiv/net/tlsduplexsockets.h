// TLS for one reading and one writing thread at once. Including this header makes it the default for every
// new TTlsStream.

#pragma once

#include <array>
#include <atomic>

#include <kiv/net/tlssockets.h>

namespace kiv {

// One thread may be in Recv while another is in Send; Shutdown excludes both.
class TOpenSSLDuplexSocketHandler : public TTlsSocketHandler {
 public:
  int Send(TByteSpan bytes) override;
  int Recv(std::span<uint8_t> buffer) override;
  bool Shutdown(bool bidirectional) override;

 protected:
  void HandshakeDone() override;
  void DoneContext() override;

 private:
  enum TFlushResult : uint8_t { frDone, frWouldBlock, frFailed };

  bool OutputQueued() const;
  bool RefillFlushBuffer();

  // Writes what is queued, as far as the socket takes it without waiting. The caller holds FFlushLock.
  TFlushResult WriteQueued();

  // The same, waiting for the socket until all is written.
  bool DrainQueued(TDeadline deadline);

  // These take the lock themselves. TryFlushOutput leaves the work to a thread that already has it.
  bool FlushOutput(TDeadline deadline);
  TFlushResult TryFlushOutput();

  int SendPiece(TByteSpan piece, TDeadline deadline);

  std::atomic<BIO*> FWriteBio = nullptr;  // The session's, from the handshake on; used under LockSSL.

  std::mutex FFlushLock;  // Guards the socket's output and what follows. Taken before LockSSL, never after.
  std::array<uint8_t, 32768> FFlushBuffer;
  TByteSpan FUnsent;  // Within FFlushBuffer.
};

bool RegisterDuplexSocketHandler();
inline const bool DuplexSocketHandlerRegistered = RegisterDuplexSocketHandler();

}  // namespace kiv
