// What follows when a frame that was sent is acknowledged or lost. Frames are not sent again as they were: a
// loss marks what they said as due, and it is sent as it then stands (RFC 9000, section 13.3).

#include <kivquic/connection.h>

namespace kivquic {

void TQuicConnection::ProcessAck(TQuicEncryptionLevel level, const TQuicFrame& frame) {
  const TQuicAckResult result = FRecovery.OnAckReceived(level, frame, FPeerParams.AckDelayExponent, FNow);
  for (const TQuicSentPacket& packet : result.Acked) {
    // Packets numbered from FirstWritePn on went out under the present write keys. If that is 40,
    // an ACK of 39 proves nothing, while one of 40 shows that the peer has these keys, which
    // InitiateKeyUpdate waits for.
    if (level == qelApplication && packet.PacketNumber >= FKeyPhases.FirstWritePn)
      FKeyPhases.WriteAcked = true;
    for (const TQuicFrame& acked : packet.Frames) OnFrameAcked(level, acked);
  }
  for (const TQuicSentPacket& packet : result.Lost) HandleLost(level, packet);
  // This matters to a client, which starts with the flag unset: only a peer that received
  // Handshake packets can acknowledge them.
  if (level == qelHandshake) FRecovery.PeerAddressValidated = true;
}

void TQuicConnection::OnFrameAcked(TQuicEncryptionLevel level, const TQuicFrame& frame) {
  // A sent CRYPTO or STREAM frame is kept without its bytes, so Value holds their length here and
  // in OnFrameLost.
  if (frame.FrameType == qftCrypto) FSpaces[level].CryptoSend.OnAcked(frame.Offset, frame.Value, false);
  if (frame.FrameType != qftStream && frame.FrameType != qftResetStream) return;

  TQuicStream* stream = FStreams.Find(frame.StreamId);
  if (!stream) return;
  if (frame.FrameType == qftStream) {
    stream->Send.OnAcked(frame.Offset, frame.Value, frame.Fin);
  } else {
    stream->ResetAcked = true;
  }
  FStreams.Refresh(*stream);
}

void TQuicConnection::HandleLost(TQuicEncryptionLevel level, const TQuicSentPacket& packet) {
  for (const TQuicFrame& frame : packet.Frames) OnFrameLost(level, frame);
}

void TQuicConnection::OnFrameLost(TQuicEncryptionLevel level, const TQuicFrame& frame) {
  switch (frame.FrameType) {
    case qftCrypto:
      return FSpaces[level].CryptoSend.OnLost(frame.Offset, frame.Value, false);
    case qftStream:
    case qftResetStream:
    case qftStopSending:
    case qftMaxStreamData:
      return OnStreamFrameLost(frame);
    case qftMaxData:
      FFlow.MaxDataPending = true;
      return;
    case qftMaxStreamsBidi:
    case qftMaxStreamsUni:
      return FStreams.SetMaxStreamsPending(frame.FrameType == qftMaxStreamsBidi, true);
    case qftNewConnectionId:
      // An ID that has been retired meanwhile is not announced again.
      if (FLocalCids.HasSequence(frame.SequenceNumber)) QueueFrame(frame);
      return;
    case qftRetireConnectionId:
      // QueueFrame throws when too many frames wait, so callers of the loss handling must be ready
      // for an EQuicError.
      return QueueFrame(frame);
    case qftHandshakeDone:
      FHandshakeDonePending = true;
      return;
  }
}

void TQuicConnection::OnStreamFrameLost(const TQuicFrame& frame) {
  TQuicStream* stream = FStreams.Find(frame.StreamId);
  if (!stream) return;
  stream->ResetPending |= frame.FrameType == qftResetStream;
  stream->StopSendingPending |= frame.FrameType == qftStopSending;
  stream->MaxStreamDataPending |= frame.FrameType == qftMaxStreamData;
  // After a local reset the lost data is no longer owed to the peer; only the reset itself is
  // repeated.
  if (frame.FrameType == qftStream && !stream->LocalReset)
    stream->Send.OnLost(frame.Offset, frame.Value, frame.Fin);
  FStreams.Refresh(*stream);
}

void TQuicConnection::ScheduleProbes(TQuicEncryptionLevel level, int count) {
  FSpaces[level].ProbeCount = count;
  RequeueForProbe(level);
}

// Gives the probes something useful to carry. The packets stay in flight.
void TQuicConnection::RequeueForProbe(TQuicEncryptionLevel level) {
  // A probe in the handshake marks everything unacknowledged at its level as due, as the peer may
  // be stuck for want of it. For 1-RTT the oldest packet is enough.
  if (level != qelApplication) {
    for (const TQuicSentPacket& packet : FRecovery.SentPackets(level)) HandleLost(level, packet);
  } else if (const TQuicSentPacket* oldest = FRecovery.OldestUnacked(level)) {
    HandleLost(level, *oldest);
  }
}

}  // namespace kivquic
