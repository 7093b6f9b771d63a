// An OpenSSL session serves one thread at a time, and a write that the socket has cut short must be finished
// before anything else is written. So the session writes its records to memory, which never blocks, and they
// go from there to the socket under a second lock. Neither Send nor Recv holds the session's lock while it
// waits.

#include <kiv/net/tlsduplexsockets.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace kiv {
namespace {

// How much is encrypted at a time. It bounds the queue, and how long a receiver waits for the session.
constexpr size_t PieceSize = 128 << 10;

}  // namespace

bool RegisterDuplexSocketHandler() {
  SetDefaultTlsHandlerFactory(
      []() -> std::unique_ptr<TTlsSocketHandler> { return std::make_unique<TOpenSSLDuplexSocketHandler>(); });
  return true;
}

void TOpenSSLDuplexSocketHandler::HandshakeDone() {
  TTlsSocketHandler::HandshakeDone();
  const TOpenSSL& ssl = OpenSSL();
  FWriteBio = ssl.BIO_new(ssl.BIO_s_mem());
  if (FWriteBio) ssl.SSL_set0_wbio(Session(), FWriteBio);
}

void TOpenSSLDuplexSocketHandler::DoneContext() {
  FWriteBio = nullptr;
  FUnsent = {};
  TTlsSocketHandler::DoneContext();
}

int TOpenSSLDuplexSocketHandler::Send(TByteSpan bytes) {
  if (!FWriteBio) return TTlsSocketHandler::Send(bytes);
  const TDeadline deadline = Deadline();
  bytes = LimitedToOneCall(bytes);
  for (TByteSpan rest = bytes; !rest.empty();) {
    const int count = SendPiece(rest.first(std::min(rest.size(), PieceSize)), deadline);
    if (count <= 0) return count;
    rest = rest.subspan(count);
  }
  return static_cast<int>(bytes.size());
}

int TOpenSSLDuplexSocketHandler::SendPiece(TByteSpan piece, TDeadline deadline) {
  for (;;) {
    const TOutcome outcome = Attempt(Writing(piece));
    if (!FlushOutput(deadline)) return -1;
    if (!outcome.WantsSocket()) return EndSend(outcome);
    if (!WaitUntil(POLLIN, deadline)) return EndSend(SocketFailure(EAGAIN));
  }
}

int TOpenSSLDuplexSocketHandler::Recv(std::span<uint8_t> buffer) {
  if (!FWriteBio || buffer.empty()) return TTlsSocketHandler::Recv(buffer);
  const TDeadline deadline = Deadline();
  for (;;) {
    const TOutcome outcome = Attempt(Reading(buffer));
    const bool blocked = TryFlushOutput() == frWouldBlock;  // Reading can produce records, such as alerts.
    if (!outcome.WantsSocket()) return EndRecv(outcome);
    if (!WaitUntil(blocked ? POLLIN | POLLOUT : POLLIN, deadline)) return EndRecv(SocketFailure(EAGAIN));
  }
}

bool TOpenSSLDuplexSocketHandler::Shutdown(bool bidirectional) {
  if (!FWriteBio) return TTlsSocketHandler::Shutdown(bidirectional);
  const std::lock_guard flushLock(FFlushLock);
  const auto lock = LockSSL();
  const TDeadline deadline = Deadline();
  return Check(Complete(SendCloseNotify, deadline)) && DrainQueued(deadline) &&
         EndShutdown(bidirectional, deadline);
}

bool TOpenSSLDuplexSocketHandler::OutputQueued() const {
  const auto lock = LockSSL();
  return FWriteBio && OpenSSL().BIO_ctrl(FWriteBio, BIO_CTRL_PENDING, 0, nullptr) > 0;
}

bool TOpenSSLDuplexSocketHandler::RefillFlushBuffer() {
  const auto lock = LockSSL();
  if (!OutputQueued()) return false;
  const int count = OpenSSL().BIO_read(FWriteBio, FFlushBuffer.data(), static_cast<int>(FFlushBuffer.size()));
  FUnsent = TByteSpan(FFlushBuffer).first(std::max(count, 0));
  return !FUnsent.empty();
}

TOpenSSLDuplexSocketHandler::TFlushResult TOpenSSLDuplexSocketHandler::WriteQueued() {
  while (!FUnsent.empty() || RefillFlushBuffer()) {
    const ssize_t count = send(SocketHandle(), FUnsent.data(), FUnsent.size(), MSG_NOSIGNAL);
    if (count >= 0) {
      FUnsent = FUnsent.subspan(count);
    } else if (errno == EAGAIN) {
      return frWouldBlock;
    } else if (errno != EINTR) {
      Check(SocketFailure(errno));
      return frFailed;
    }
  }
  return frDone;
}

bool TOpenSSLDuplexSocketHandler::DrainQueued(TDeadline deadline) {
  for (;;) {
    if (const TFlushResult result = WriteQueued(); result != frWouldBlock) return result == frDone;
    if (!WaitUntil(POLLOUT, deadline)) return Check(SocketFailure(EAGAIN));
  }
}

bool TOpenSSLDuplexSocketHandler::FlushOutput(TDeadline deadline) {
  do {
    const std::lock_guard lock(FFlushLock);
    if (!DrainQueued(deadline)) return false;
  } while (OutputQueued());  // A receiver may have queued more, and found the lock taken.
  return true;
}

TOpenSSLDuplexSocketHandler::TFlushResult TOpenSSLDuplexSocketHandler::TryFlushOutput() {
  const std::unique_lock lock(FFlushLock, std::try_to_lock);
  return lock ? WriteQueued() : frDone;
}

}  // namespace kiv
