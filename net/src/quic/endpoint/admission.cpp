// How a server gets its connections: what it does with a datagram that belongs to none, and the queue in
// which they wait for the application. Every refusal is silent.

#include "quic/endpoint/core.h"

namespace kivquic {
namespace {

bool Reaches(size_t count, int limit) { return limit >= 1 && std::cmp_greater_equal(count, limit); }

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
  if (Reaches(FLinks.size(), FLimits.MaxConnections) || Reaches(FHandshakeCount, FLimits.MaxHandshakes))
    return;

  const bool busy = FLimits.RetryThreshold >= 0 && FHandshakeCount >= FLimits.RetryThreshold;
  if (busy && header.Token.empty()) return SendRetry(header, sender);
  AcceptInitial(header, datagram, sender);
}

void TQuicEndpointCore::SendRetry(const TQuicPacketHeader& header, const TQuicAddress& sender) {
  const TBytes scid = QuicRandomBytes(QuicLocalCidLength);
  TBytes packet =
      QuicBuildRetry(header.SourceCid, scid, FRetryTokens.Make(header.DestCid, scid, sender, Now() / 1000));
  kiv::Append(packet, QuicRetryIntegrityTag(CipherFactory, header.DestCid, packet));
  FSocket->SendDatagram(sender, packet);
}

void TQuicEndpointCore::AcceptInitial(const TQuicPacketHeader& header, TByteSpan datagram,
                                      const TQuicAddress& sender) {
  TByteSpan originalDcid = header.DestCid;
  const bool retried = !header.Token.empty();
  if (retried && !FRetryTokens.Check(header.Token, header.DestCid, sender, Now() / 1000, originalDcid))
    return;

  const auto link = std::make_shared<TQuicLink>(shared_from_this(), sender, originalDcid,
                                                retried ? header.DestCid : TByteSpan());
  link->Conn().ReceiveDatagram(datagram, Now());
  if (!link->Conn().FirstInitialSeen()) return;  // It did not decrypt, and leaves nothing behind.

  FLinks.insert(link);
  link->InHandshake = true;
  ++FHandshakeCount;
  link->FirstRoute = QuicBytesOf(header.DestCid);
  AddRoute(link->FirstRoute, *link);
  Touch(*link);
}

void TQuicEndpointCore::LeaveHandshake(TQuicLink& link) {
  FHandshakeCount -= std::exchange(link.InHandshake, false);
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
  return link;
}

}  // namespace kivquic
