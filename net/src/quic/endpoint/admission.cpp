// How a server gets its connections: what it does with a datagram that belongs to none, and the queue in
// which they wait for the application. Every refusal is silent.
//
// Once its places are taken, a server still answers new clients with a Retry. A client that comes back with
// the token has proved its address, and takes the place of the handshake that has waited longest for its own
// client, or with no handshake in progress, of the connection that has been idle longest, once that has been
// idle for QuicMinIdleToGiveWay; so clients that fall silent cannot lock out those that do not.

#include "quic/endpoint/core.h"

namespace kivquic {
namespace {

bool Reaches(size_t count, int limit) { return limit >= 1 && std::cmp_greater_equal(count, limit); }

// Whether TLS was given the start of a ClientHello. An Initial without one cannot begin a handshake, and
// would let a client that only pings take a new place each time its old one has timed out.
bool BeganHandshake(TQuicConnection& connection) {
  return connection.FirstInitialSeen() && connection.GetSpace(qelInitial).CryptoRecv.ReadOffset() > 0;
}

}  // namespace

void TQuicEndpointCore::SetLimits(const TQuicAdmissionLimits& limits) {
  const TQuicLock lock = Lock();
  FLimits = limits;
}

void TQuicEndpointCore::Admit(const TQuicPacketHeader& header, TByteSpan datagram,
                              const TQuicAddress& sender) {
  if (datagram.size() < QuicDatagramSize) return;
  if (header.PacketType == qptUnsupported) {
    FSocket->SendDatagram(sender,
                          QuicBuildVersionNegotiation(header.SourceCid, header.DestCid, {&QuicVersion1, 1}));
  }
  if (header.PacketType != qptInitial) return;

  const bool full =
      Reaches(FLinks.size(), FLimits.MaxConnections) || Reaches(FHandshakeCount, FLimits.MaxHandshakes);
  if (full && !PlaceToFree()) return;
  const bool mayRetry = FLimits.RetryThreshold >= 0;
  if (header.Token.empty()) {
    const bool busy = full || (mayRetry && FHandshakeCount >= FLimits.RetryThreshold);
    if (!busy) return AcceptInitial(header, datagram, sender, header.DestCid, {}, false);
    if (mayRetry) SendRetry(header, sender);
    return;
  }

  TByteSpan originalDcid;
  if (FRetryTokens.Check(header.Token, header.DestCid, sender, Now() / 1000, originalDcid))
    AcceptInitial(header, datagram, sender, originalDcid, header.DestCid, full);
}

void TQuicEndpointCore::SendRetry(const TQuicPacketHeader& header, const TQuicAddress& sender) {
  const TBytes scid = QuicRandomBytes(QuicLocalCidLength);
  TBytes packet =
      QuicBuildRetry(header.SourceCid, scid, FRetryTokens.Make(header.DestCid, scid, sender, Now() / 1000));
  kiv::Append(packet, QuicRetryIntegrityTag(CipherFactory, header.DestCid, packet));
  FSocket->SendDatagram(sender, packet);
}

void TQuicEndpointCore::AcceptInitial(const TQuicPacketHeader& header, TByteSpan datagram,
                                      const TQuicAddress& sender, TByteSpan originalDcid, TByteSpan retryScid,
                                      bool makeRoom) {
  const TQuicLinkPtr freed = makeRoom ? PlaceToFree() : nullptr;
  if (makeRoom && !freed) return;
  const auto link = std::make_shared<TQuicLink>(shared_from_this(), sender, originalDcid, retryScid);
  link->Conn().ReceiveDatagram(datagram, Now());
  if (!BeganHandshake(link->Conn())) return;  // It leaves nothing behind.
  if (freed && !freed->InHandshake)
    freed->Conn().CloseAsTransport(qecNoError, "Idle connection closed to make room for another", Now());
  Release(freed);

  FLinks.insert(link);
  link->Listed = true;
  link->InHandshake = true;
  ++FHandshakeCount;
  link->FirstRoute = QuicBytesOf(header.DestCid);
  AddRoute(link->FirstRoute, *link);
  Touch(*link);
  Charge(*link);
  ShedHeldData();
}

TQuicLinkPtr TQuicEndpointCore::PlaceToFree() const {
  if (!FStalled.empty()) return FStalled.begin()->second->shared_from_this();
  if (Reaches(FHandshakeCount, FLimits.MaxHandshakes) || FByActivity.empty()) return nullptr;
  TQuicLink& idlest = *FByActivity.begin()->second;
  if (Now() < idlest.Conn().LastActivity() + QuicMinIdleToGiveWay) return nullptr;
  return idlest.shared_from_this();
}

void TQuicEndpointCore::LeaveHandshake(TQuicLink& link) {
  FHandshakeCount -= std::exchange(link.InHandshake, false);
  Reindex(link);
}

void TQuicEndpointCore::QueueForAccept(TQuicLink& link) {
  if (!TlsContext.IsServer() || std::exchange(link.Queued, true)) return;
  FAcceptQueue.push_back(link.shared_from_this());
  FAcceptable.notify_one();
}

TQuicLinkPtr TQuicEndpointCore::Accept(int timeout) {
  TQuicLock lock = Lock();
  if (!FAcceptable.wait_for(lock, std::chrono::milliseconds(timeout), [&] { return !FAcceptQueue.empty(); }))
    return nullptr;
  TQuicLinkPtr link = std::move(FAcceptQueue.front());
  FAcceptQueue.pop_front();
  link->Accepted = true;
  Reindex(*link);
  return link;
}

}  // namespace kivquic
