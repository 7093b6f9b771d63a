// Building datagrams: at most one packet for each level, coalesced, padded and sealed (RFC 9000,
// sections 12.2 and 14.1). The size of each header is known in advance, so padding reaches QuicDatagramSize
// exactly.

#include <algorithm>

#include <kivquic/connection.h>

#include "quic/connection/packetbuilder.h"

namespace kivquic {
namespace {

constexpr uint64_t AmplificationFactor = 3;
constexpr size_t MinUsefulPayload = 16;

// Header protection samples from this far after the start of the packet number.
constexpr size_t MinPnAndPayload = 4;

// A datagram from this size on is filled up, since a batch can only hold datagrams of one size.
constexpr size_t NearlyFull = 1169;

// The packets of one datagram.
class TCoalescedPackets {
 public:
  void Add(TQuicPacketBuilder packet) {
    packet.Pad(MinPnAndPayload - std::min(MinPnAndPayload, packet.PnLength + packet.Payload().size()));
    FSize += packet.Size();
    FPackets[FCount++] = std::move(packet);
  }

  std::span<TQuicPacketBuilder> Packets() { return std::span(FPackets).first(FCount); }
  size_t Room() const { return QuicDatagramSize - FSize; }

  void Pad(bool isServer) {
    if (FCount == 0 || Room() == 0) return;
    TQuicPacketBuilder& last = Packets().back();
    const bool required = FPackets[0].Level == qelInitial && (FPackets[0].AckEliciting || !isServer);
    if (required || (last.Level == qelApplication && FSize >= NearlyFull)) last.Pad(Room());
    last.InFlight |= required;
  }

 private:
  TQuicPerLevel<TQuicPacketBuilder> FPackets;
  size_t FCount = 0;
  size_t FSize = 0;
};

// At most `size` bytes of UTF-8 text, without a broken character at the end.
std::string_view Shorten(std::string_view text, size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (text[size] & 0xc0) == 0x80) --size;
  return text.substr(0, size);
}

}  // namespace

bool TQuicConnection::NextDatagram(uint64_t now, TBytes& datagram) {
  FNow = now;
  datagram.clear();
  if (FState > qcsClosing || FPeerCids.IsEmpty()) return false;
  CheckConfidentialityLimit();
  if (FState == qcsClosing) {
    BuildClosePackets(datagram);
  } else {
    BuildPackets(datagram);
  }
  if (datagram.empty()) return false;

  FBytesSent += datagram.size();
  UpdateRecoveryState();
  return true;
}

// Whether the level's packets are 0-RTT packets for now.
bool TQuicConnection::IsEarly(TQuicEncryptionLevel level) const {
  return level == qelApplication && !FSpaces[level].WriteKeys && CanSendEarly();
}

// A server must not be of use for flooding an address that somebody forged (RFC 9000, section 8.1).
bool TQuicConnection::IsAmplificationBlocked(size_t size) const {
  return FIsServer && !FAddressValidated && FBytesSent + size > AmplificationFactor * FBytesReceived;
}

// The size of a packet without its payload.
size_t TQuicConnection::HeaderOverhead(TQuicEncryptionLevel level, size_t pnLength) const {
  const size_t common = 1 + PeerCid().size() + pnLength + QuicTagLength;
  if (level == qelApplication && !IsEarly(level)) return common;
  const size_t versionAndLengths = 4 + 1 + 1 + 2;
  const size_t token = level == qelInitial ? QuicVarIntSize(FRetryToken.size()) + FRetryToken.size() : 0;
  return common + versionAndLengths + FLocalScid.size() + token;
}

void TQuicConnection::BuildPackets(TBytes& datagram) {
  if (IsAmplificationBlocked()) return;
  TCoalescedPackets packets;
  for (const TQuicEncryptionLevel level : QuicLevels) {
    if (!FSpaces[level].WriteKeys && !IsEarly(level)) continue;
    const size_t pnLength = QuicPacketNumberLength(FSpaces[level].NextPn, FRecovery.LargestAcked(level));
    TQuicPacketBuilder packet(level, FPayloads[level], pnLength, HeaderOverhead(level, pnLength),
                              packets.Room());
    if (packet.Room() >= MinUsefulPayload && BuildPayload(packet)) packets.Add(std::move(packet));
  }
  packets.Pad(FIsServer);

  for (TQuicPacketBuilder& packet : packets.Packets()) {
    SealPacket(packet, datagram);
    RegisterPacket(packet);
    if (packet.Level == qelHandshake && !FIsServer) DiscardSpace(qelInitial);
  }
}

// The peer may not have the keys of every level yet, or any more, so each gets a packet (RFC 9000,
// section 10.2.3).
void TQuicConnection::BuildClosePackets(TBytes& datagram) {
  constexpr size_t PnLength = 4;
  constexpr size_t FrameOverhead = 1 + 8 + 8 + 2;
  if (!std::exchange(FClose.Pending, false)) return;

  size_t levelsLeft =
      std::ranges::count_if(FSpaces, [](const TQuicSpace& space) { return !!space.WriteKeys; });
  TCoalescedPackets packets;
  for (const TQuicEncryptionLevel level : QuicLevels) {
    if (!FSpaces[level].WriteKeys) continue;
    TQuicPacketBuilder packet(level, FPayloads[level], PnLength, HeaderOverhead(level, PnLength),
                              packets.Room() / levelsLeft--);
    TQuicFrame frame{.FrameType = FClose.ByApplication ? qftApplicationClose : qftTransportClose,
                     .Data = kiv::AsBytes(Shorten(FClose.Reason, packet.Room(FrameOverhead))),
                     .ErrorCode = FClose.Code,
                     .ClosingFrameType = FClose.FrameType};
    // The application's words are only for a peer that is authenticated.
    if (FClose.ByApplication && level != qelApplication)
      frame = {.FrameType = qftTransportClose, .ErrorCode = qecApplication};
    if (packet.TryAdd(std::move(frame))) packets.Add(std::move(packet));
  }
  packets.Pad(FIsServer);

  for (TQuicPacketBuilder& packet : packets.Packets()) SealPacket(packet, datagram);
  if (IsAmplificationBlocked(datagram.size())) datagram.clear();
}

// Appends the packet under the level's next number.
void TQuicConnection::SealPacket(TQuicPacketBuilder& packet, TBytes& datagram) {
  constexpr TQuicPerLevel<TQuicPacketType> LongTypes{qptInitial, qptHandshake, qptZeroRtt};
  TQuicSpace& space = FSpaces[packet.Level];
  const uint64_t number = space.NextPn++;
  const bool early = IsEarly(packet.Level);
  const size_t start = datagram.size();

  TQuicWriter writer{std::move(datagram)};
  const size_t pnPosition =
      packet.Level == qelApplication && !early
          ? QuicWriteShortHeader(writer, PeerCid(), FKeyPhases.Write, number, packet.PnLength)
          : QuicWriteLongHeader(writer, LongTypes[packet.Level], PeerCid(), FLocalScid, FRetryToken, number,
                                packet.PnLength, packet.Payload().size() + QuicTagLength);
  writer.WriteBytes(packet.Payload());
  writer.WriteZeros(QuicTagLength);
  datagram = std::move(writer.Buf);

  QuicProtectPacket(early ? *FEarly.Keys : *space.WriteKeys, number, std::span(datagram).subspan(start),
                    pnPosition - start, packet.PnLength);
}

// For the packet that was sealed last at its level.
void TQuicConnection::RegisterPacket(TQuicPacketBuilder& packet) {
  TQuicSentPacket sent{.PacketNumber = FSpaces[packet.Level].NextPn - 1,
                       .Size = packet.Size(),
                       .AckEliciting = packet.AckEliciting,
                       .InFlight = packet.InFlight,
                       .Frames = std::move(packet.Frames)};
  FRecovery.OnPacketSent(packet.Level, std::move(sent), FNow);

  // Probes to a dead peer must not keep the connection alive (RFC 9000, section 10.1).
  if (packet.AckEliciting && !std::exchange(FElicitedSinceReceive, true)) FLastActivity = FNow;
}

}  // namespace kivquic
