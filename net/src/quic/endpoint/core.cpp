// One poll receives a burst of datagrams, runs the timers that are due, and only then lets the connections
// that either has touched answer. So a burst costs one ACK and one wake-up, and idle connections cost
// nothing.

#include "quic/endpoint/core.h"

#include <algorithm>

#include <kiv/core/ticks.h>

namespace kivquic {
namespace {

// After so many datagrams the peers get their answers, and the timers their turn.
constexpr size_t BurstSize = 64;

}  // namespace

TQuicEndpointCore::TQuicEndpointCore(bool isServer, const TQuicTLSConfig& tlsConfig,
                                     const TQuicTransportParams& params)
    : TlsContext(isServer, tlsConfig), LocalParams(params) {
  QuicDecodeTransportParams(QuicEncodeTransportParams(params), isServer);  // Fail now, not with every peer.
}

uint64_t TQuicEndpointCore::Now() { return kiv::TickMicroseconds(); }

void TQuicEndpointCore::Open(const TQuicAddress& address) {
  const TQuicLock lock = Lock();
  if (FSocket) throw EQuicError(qecInternal, "The endpoint is already open");
  FSocket.emplace(address);
}

void TQuicEndpointCore::StopReceiving() {
  const TQuicLock lock = Lock();
  if (FSocket) FSocket->StopReceiving();
}

void TQuicEndpointCore::AbortAll(std::string_view reason) {
  const TQuicLock lock = Lock();
  for (const TQuicLinkPtr& link : FLinks) {
    link->Conn().Abort(reason);
    Touch(*link);
  }
}

void TQuicEndpointCore::Shutdown() {
  const TQuicLock lock = Lock();
  FTouched.clear();
  while (!FLinks.empty()) Release(TQuicLinkPtr(*FLinks.begin()));
  FSocket.reset();
}

uint16_t TQuicEndpointCore::Port() {
  const TQuicLock lock = Lock();
  return FSocket ? FSocket->Port() : 0;
}

size_t TQuicEndpointCore::ConnectionCount() {
  const TQuicLock lock = Lock();
  return FLinks.size();
}

TQuicLinkPtr TQuicEndpointCore::Connect(const TQuicAddress& server, TQuicSessionCache* cache) {
  const TQuicLock lock = Lock();
  auto link = std::make_shared<TQuicLink>(shared_from_this(), server, cache);
  FLinks.insert(link);
  link->Listed = true;
  Flush(*link);
  return link;
}

void TQuicEndpointCore::Poll(int timeout) {
  if (FSocket->WaitReadable(WaitTime(timeout))) ReceiveBurst();
  const TQuicLock lock = Lock();
  RunTimers();
  ServeTouched();
}

int TQuicEndpointCore::WaitTime(int timeout) {
  const TQuicLock lock = Lock();
  const uint64_t next = FByTimer.empty() ? QuicNever : FByTimer.begin()->first;
  const uint64_t untilTimer = next - std::min(next, Now());
  return static_cast<int>(std::min<uint64_t>(untilTimer / 1000 + 1, timeout));
}

void TQuicEndpointCore::ReceiveBurst() {
  TQuicAddress sender;
  for (size_t count = 0; count < BurstSize;) {
    const std::span<const TByteSpan> datagrams = FSocket->Receive(sender);
    if (datagrams.empty()) return AcknowledgeBurst();
    const TQuicLock lock = Lock();
    for (const TByteSpan datagram : datagrams) RouteDatagram(datagram, sender);
    count += datagrams.size();
  }
}

void TQuicEndpointCore::RouteDatagram(TByteSpan datagram, const TQuicAddress& sender) {
  TQuicPacketHeader header;
  if (!QuicParseHeader(datagram, QuicLocalCidLength, header)) return;

  TQuicLink* link = nullptr;
  if (!TlsContext.IsServer()) {
    if (FLinks.empty()) return;
    link = FLinks.begin()->get();
  } else if (TQuicLink** routed = kiv::FindValue(FRoutes, kiv::AsText(header.DestCid))) {
    link = *routed;
  } else {
    return Admit(header, datagram, sender);
  }
  link->Conn().ReceiveDatagram(datagram, Now());
  Touch(*link);
  if (link->Conn().AckUrgent()) Flush(*link);
  Charge(*link);
  ShedHeldData();
}

// All that had arrived was read: every peer that sent some is answered now rather than after the ACK delay,
// so that a sender whose window is full need not wait for it.
void TQuicEndpointCore::AcknowledgeBurst() {
  const TQuicLock lock = Lock();
  const uint64_t now = Now();
  for (const TQuicLinkPtr& link : FTouched) link->Conn().AcknowledgeArrived(now);
}

void TQuicEndpointCore::Touch(TQuicLink& link) {
  if (!std::exchange(link.Touched, true)) FTouched.push_back(link.shared_from_this());
}

// Each link that is due leaves the index here, and its flush puts it back.
void TQuicEndpointCore::RunTimers() {
  const uint64_t now = Now();
  while (!FByTimer.empty() && FByTimer.begin()->first <= now) {
    TQuicLink& link = *FByTimer.begin()->second;
    Unschedule(link);
    link.Conn().HandleTimeout(now);
    Touch(link);
  }
}

void TQuicEndpointCore::Schedule(TQuicLink& link) {
  const TQuicTimerKey key{link.Listed ? link.Conn().NextTimeout() : QuicNever, &link};
  if (key == link.TimerKey) return;
  Unschedule(link);
  if (key.first == QuicNever) return;
  link.TimerKey = key;
  FByTimer.insert(key);
}

void TQuicEndpointCore::Unschedule(TQuicLink& link) {
  FByTimer.erase(link.TimerKey);
  link.TimerKey = {QuicNever, nullptr};
}

void TQuicEndpointCore::ServeTouched() {
  for (size_t index = 0; index < FTouched.size(); ++index) {  // A flush may touch others.
    const TQuicLinkPtr link = FTouched[index];
    Flush(*link);
    link->Notify();
    if (link->Conn().IsServer() && !link->Accepted && link->Conn().State() == qcsClosed) Release(link);
  }
  for (const TQuicLinkPtr& link : FTouched) link->Touched = false;
  FTouched.clear();
}

void TQuicEndpointCore::Flush(TQuicLink& link) {
  Charge(link);
  TQuicConnection& connection = link.Conn();
  if (connection.State() == qcsClosed) {  // As are all that were released, or have outlived the socket.
    Unschedule(link);
    return;
  }

  TQuicBatch batch(*FSocket, link.PeerAddress, FBatch);
  for (const uint64_t now = Now(); connection.NextDatagram(now, FDatagram);) batch.Add(FDatagram);
  batch.Send();
  if (connection.IsServer() && link.Routes != connection.LocalCids()) SetRoutes(link, connection.LocalCids());
  Reindex(link);  // Sending after a silence counts as activity.
  Schedule(link);
}

void TQuicEndpointCore::Release(const TQuicLinkPtr& link) {
  if (FLinks.erase(link) == 0) return;
  link->Listed = false;
  Unindex(*link);
  try {
    link->Conn().Close(0, {}, Now());
    Flush(*link);
  } catch (const std::exception&) {
    // The peer is left to its idle time-out.
  }
  link->Conn().Abort("Connection released");
  Unschedule(*link);
  FHeldBytes -= std::exchange(link->Held, 0);
  FCreditWaiters.erase(link.get());

  LeaveHandshake(*link);
  RemoveRoute(link->FirstRoute, *link);
  SetRoutes(*link, {});
  if (link->Queued && !link->Accepted) std::erase(FAcceptQueue, link);
}

void TQuicEndpointCore::AddRoute(TByteSpan cid, TQuicLink& link) { FRoutes.emplace(kiv::AsText(cid), &link); }

void TQuicEndpointCore::RemoveRoute(TByteSpan cid, const TQuicLink& link) {
  const auto route = FRoutes.find(kiv::AsText(cid));
  if (route != FRoutes.end() && route->second == &link) FRoutes.erase(route);
}

void TQuicEndpointCore::SetRoutes(TQuicLink& link, const TQuicLocalCidArray& cids) {
  for (const TQuicLocalCid& old : link.Routes) RemoveRoute(old.Cid, link);
  link.Routes = cids;
  for (const TQuicLocalCid& own : link.Routes) AddRoute(own.Cid, link);
}

}  // namespace kivquic
