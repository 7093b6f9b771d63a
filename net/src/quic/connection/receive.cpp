// From a datagram to the decrypted payloads of its packets. The functions that answer a bool say whether a
// new, authentic packet was found.

#include <algorithm>

#include <kivquic/connection.h>

namespace kivquic {

void TQuicConnection::ReceiveDatagram(TByteSpan datagram, uint64_t now) {
  FNow = now;
  if (FState > qcsClosing) return;
  FBytesReceived += datagram.size();
  try {
    const bool processed = ProcessPackets(datagram, !FIsServer || datagram.size() >= QuicDatagramSize);
    ProcessEarlyPending();
    if (!processed && FPeerCids.IsStatelessReset(datagram)) EnterDraining(0, "Stateless reset");
  } catch (const std::exception& error) {
    CloseFor(error);
  }
  RemoveClosedStreams();
  UpdateRecoveryState();
}

bool TQuicConnection::ProcessPackets(TByteSpan datagram, bool mayHoldInitial) {
  bool processed = false;
  TQuicPacketHeader header;
  while (!datagram.empty() && FState <= qcsClosing && QuicParseHeader(datagram, QuicLocalCidLength, header)) {
    processed |= ProcessPacket(header, datagram.first(header.PacketEnd), mayHoldInitial);
    datagram = datagram.subspan(header.PacketEnd);
  }
  return processed;
}

bool TQuicConnection::ProcessPacket(const TQuicPacketHeader& header, TByteSpan packet, bool mayHoldInitial) {
  switch (header.PacketType) {
    case qptInitial:
      return mayHoldInitial && ProcessProtected(qelInitial, header, packet);
    case qptHandshake:
      return ProcessProtected(qelHandshake, header, packet);
    case qptOneRtt:
      return ProcessProtected(qelApplication, header, packet);
    case qptZeroRtt:
      if (!FIsServer || FHandshakeComplete) break;
      if (FEarly.Keys) return ProcessProtected(qelApplication, header, packet);
      if (FEarly.Pending.size() < QuicMaxEarlyPackets) FEarly.Pending.push_back(QuicBytesOf(packet));
      break;
    case qptRetry:
      ProcessRetry(header, packet);
      break;
    case qptVersionNegotiation:
      ProcessVersionNegotiation(header);
      break;
    case qptUnsupported:
      break;
  }
  return false;
}

bool TQuicConnection::ProcessProtected(TQuicEncryptionLevel level, const TQuicPacketHeader& header,
                                       TByteSpan packet) {
  TQuicSpace& space = FSpaces[level];
  TOpenedPacket opened;
  if (!DecryptPacket(level, header, packet, opened) || space.Acks.IsDuplicate(opened.Number)) return false;

  FLastActivity = FNow;
  FElicitedSinceReceive = false;
  space.LargestPn = std::max(space.LargestPn, static_cast<int64_t>(opened.Number));
  if (FState == qcsClosing) {
    FClose.Pending = true;
    return true;
  }
  if (level == qelInitial && !FirstInitialSeen()) {
    FPeerInitialScid = QuicBytesOf(header.SourceCid);
    FPeerCids.SetFirst(header.SourceCid);
  }
  if (level == qelHandshake && FIsServer) {
    FAddressValidated = true;
    DiscardSpace(qelInitial);
  }

  // While stream data waits for a lost packet, and for the packet that ends that, every packet is
  // acknowledged at once, as TCP does (RFC 5681, section 4.2): a sender in recovery has a small window, and
  // would otherwise wait for the delayed acknowledgement of its last packet.
  const bool recovering = FStreamsOutOfOrder > 0;
  const bool ackEliciting = ProcessFrames(level, header.PacketType == qptZeroRtt, opened.Payload);
  const bool immediate = level != qelApplication || recovering || FStreamsOutOfOrder > 0;
  space.Acks.OnPacket(opened.Number, ackEliciting, immediate, FNow, FLocalParams.MaxAckDelay * 1000);
  if (level == qelInitial && FIsServer && ackEliciting) RepeatFirstFlight();
  return true;
}

bool TQuicConnection::DecryptPacket(TQuicEncryptionLevel level, const TQuicPacketHeader& header,
                                    TByteSpan packet, TOpenedPacket& opened) {
  TQuicKeys* keys = (header.PacketType == qptZeroRtt ? FEarly.Keys : FSpaces[level].ReadKeys).get();
  if (!keys) return false;

  FOpened.assign(packet.begin(), packet.end());
  size_t pnLength = 0;
  uint64_t truncatedPn = 0;
  if (!QuicUnprotectHeader(keys->HeaderProtection(), FOpened, header.PnOffset, pnLength, truncatedPn))
    return false;
  opened.Number = QuicDecodePacketNumber(FSpaces[level].LargestPn, truncatedPn, pnLength);

  const bool isOneRtt = header.PacketType == qptOneRtt;
  const size_t headerLength = header.PnOffset + pnLength;
  const bool authentic =
      isOneRtt ? DecryptOneRtt(headerLength, opened)
               : QuicDecryptPayload(*keys, opened.Number, FOpened, headerLength, opened.Payload);
  const uint8_t reservedBits = isOneRtt ? 0x18 : 0x0c;
  if (authentic && FOpened[0] & reservedBits)
    throw EQuicError(qecProtocolViolation, "Reserved header bits set");
  return authentic;
}

// A client that repeats its Initial has not got the answer, so that need not wait for its timer. Since this
// goes around congestion control, it happens only so often (RFC 9002, section 6.2.3).
void TQuicConnection::RepeatFirstFlight() {
  if (FState >= qcsClosing || !FRecovery.AckElicitingInFlight(qelInitial) ||
      FFlightRepeats >= QuicMaxFlightRepeats)
    return;
  ++FFlightRepeats;
  for (const TQuicEncryptionLevel level : {qelInitial, qelHandshake}) {
    if (FSpaces[level].WriteKeys) ScheduleProbes(level, 1);
  }
}

void TQuicConnection::ProcessEarlyPending() {
  const bool decided = FEarly.Keys || FSpaces[qelHandshake].WriteKeys;
  if (!decided) return;
  for (const TBytes& packet : std::exchange(FEarly.Pending, {})) {
    if (FEarly.Keys) ProcessPackets(packet, false);
  }
}

}  // namespace kivquic
