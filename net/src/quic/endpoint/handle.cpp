/*
 * Carries the application's calls on one connection over to its link, holding the core's lock for
 * whatever the polling thread may change. Waiting calls release that lock while they sleep, so
 * their caller must not hold it already. Calls made through Access are followed by a flush, which
 * sends what they produced.
 */
#include "quic/endpoint/core.h"

namespace kivquic {

TQuicEndpointConnection::~TQuicEndpointConnection() {
  const TQuicLock lock = FLink->Core->Lock();
  // The lock goes at the end of this body and FLink after it, so the mutex outlives its last use
  // here.
  FLink->Core->Release(FLink);
}

TQuicConnectionState TQuicEndpointConnection::State() const {
  const TQuicLock lock = FLink->Core->Lock();
  return FLink->Conn().State();
}

std::string TQuicEndpointConnection::Alpn() const {
  const TQuicLock lock = FLink->Core->Lock();
  return FLink->Conn().Alpn();
}

bool TQuicEndpointConnection::EarlyDataAccepted() const {
  const TQuicLock lock = FLink->Core->Lock();
  return FLink->Conn().EarlyAccepted();
}

const TQuicAddress& TQuicEndpointConnection::PeerAddress() const { return FLink->PeerAddress; }

bool TQuicEndpointConnection::WaitHandshake(int timeout) {
  TQuicLock lock = FLink->Core->Lock();
  FLink->Wait(lock, timeout, [&] { return FLink->Conn().State() != qcsHandshake; });
  return FLink->Conn().State() == qcsEstablished;
}

std::unique_ptr<TQuicStreamAdapter> TQuicEndpointConnection::OpenStream(bool bidi) {
  const TQuicLock lock = FLink->Core->Lock();
  uint64_t id = 0;
  return FLink->Conn().OpenStream(bidi, id) ? std::make_unique<TQuicStreamAdapter>(FLink, id) : nullptr;
}

std::unique_ptr<TQuicStreamAdapter> TQuicEndpointConnection::AcceptStream(int timeout) {
  TQuicLock lock = FLink->Core->Lock();
  uint64_t id = 0;
  bool accepted = false;
  FLink->Wait(lock, timeout, [&] {
    // The condition itself takes the stream. Trying that before looking at the state still
    // delivers a stream that was waiting when the connection began to close, and a time-out ends
    // with one more try.
    accepted = FLink->Conn().AcceptStream(id);
    return accepted || FLink->Conn().State() >= qcsClosing;
  });
  return accepted ? std::make_unique<TQuicStreamAdapter>(FLink, id) : nullptr;
}

void TQuicEndpointConnection::Close(uint64_t errorCode, std::string_view reason) {
  Access([&](TQuicConnection& connection) { connection.Close(errorCode, reason, TQuicEndpointCore::Now()); });
}

bool TQuicEndpointConnection::WaitClosed(int timeout) {
  TQuicLock lock = FLink->Core->Lock();
  return FLink->Wait(lock, timeout, [&] { return FLink->Conn().State() == qcsClosed; });
}

void TQuicEndpointConnection::Access(const std::function<void(TQuicConnection&)>& action) {
  const TQuicLock lock = FLink->Core->Lock();
  action(FLink->Conn());
  FLink->Flush();
}

}  // namespace kivquic
