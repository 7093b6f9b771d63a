// Which frames go into a packet: an ACK, CRYPTO data, control frames, then stream data.

#include <kivquic/connection.h>

#include "quic/connection/packetbuilder.h"

namespace kivquic {
namespace {

// The most that the type, the offset and the length of a CRYPTO or STREAM frame take.
constexpr size_t DataFrameOverhead = 1 + 8 + 2;

// What does not fit stays pending for the next packet.
void AddIfPending(TQuicPacketBuilder& packet, bool& pending, TQuicFrame frame) {
  if (pending && packet.TryAdd(std::move(frame))) pending = false;
}

void AddStreamControlFrames(TQuicPacketBuilder& packet, TQuicStream& stream) {
  const uint64_t id = stream.Id;
  AddIfPending(packet, stream.ResetPending,
               {.FrameType = qftResetStream,
                .StreamId = id,
                .ErrorCode = stream.ResetCode,
                .Value = stream.Send.NextOffset()});
  AddIfPending(packet, stream.StopSendingPending,
               {.FrameType = qftStopSending, .StreamId = id, .ErrorCode = stream.StopSendingCode});
  AddIfPending(packet, stream.MaxStreamDataPending,
               {.FrameType = qftMaxStreamData, .StreamId = id, .Value = stream.RecvMax});
}

// Visits in order the streams that have a need and lie in [begin, end). Answers false as soon as `visit`
// does.
bool VisitStreams(TQuicStreamMap& streams, TQuicStreamNeed need, uint64_t begin, uint64_t end, auto visit) {
  for (TQuicStream* stream = streams.NextNeeding(need, begin); stream && stream->Position < end;
       stream = streams.NextNeeding(need, stream->Position + 1)) {
    const bool goOn = visit(*stream);
    streams.Refresh(*stream);
    if (!goOn) return false;
  }
  return true;
}

}  // namespace

// Answers whether the packet is worth sending.
bool TQuicConnection::BuildPayload(TQuicPacketBuilder& packet) {
  const TQuicEncryptionLevel level = packet.Level;
  TQuicSpace& space = FSpaces[level];
  const bool probing = space.ProbeCount > 0;
  if (probing && level != qelApplication && !space.CryptoSend.HasPending()) RequeueForProbe(level);

  // Early data can fill the window, and is not known to be delivered or lost until the handshake has gone on.
  const bool handshakeStands = level != qelApplication && !FRecovery.AckElicitingInFlight(level);
  const bool windowAllows = handshakeStands || FCongestion.CanSend(QuicDatagramSize);
  const bool maySendData = probing || (windowAllows && LevelHasData(level));
  if (!maySendData && !space.Acks.AckDue(FNow)) return false;

  const bool hasAck = space.Acks.HasNewPackets() && !IsEarly(level) &&
                      packet.TryAdd(space.Acks.BuildFrame(FNow, FLocalParams.AckDelayExponent));
  if (maySendData) AddData(packet);
  if (probing && (packet.AckEliciting || packet.TryAdd(QuicFrame(qftPing)))) --space.ProbeCount;

  // An ACK that is not due only rides along. Otherwise two blocked peers would answer each other's ACKs for
  // ever.
  if (!packet.AckEliciting && !(hasAck && space.Acks.AckDue(FNow))) return false;
  if (hasAck) space.Acks.OnAckSent();
  return true;
}

bool TQuicConnection::LevelHasData(TQuicEncryptionLevel level) const {
  if (FSpaces[level].CryptoSend.HasPending()) return true;
  if (level != qelApplication) return false;
  return FStreams.NextNeeding(qsnData, 0) || FStreams.NextNeeding(qsnControl, 0) || FHandshakeDonePending ||
         FFlow.MaxDataPending || !FPendingFrames.empty() || FStreams.MaxStreamsPending(false) ||
         FStreams.MaxStreamsPending(true);
}

void TQuicConnection::AddData(TQuicPacketBuilder& packet) {
  while (const auto chunk = FSpaces[packet.Level].CryptoSend.NextChunk(packet.Room(DataFrameOverhead))) {
    packet.Add({.FrameType = qftCrypto, .Offset = chunk->Offset, .Data = chunk->Data});
  }
  if (packet.Level != qelApplication) return;
  if (!IsEarly(packet.Level)) AddControlFrames(packet);
  AddStreamFrames(packet);
}

void TQuicConnection::AddControlFrames(TQuicPacketBuilder& packet) {
  if (FHandshakeDonePending) FHandshakeDonePending = !packet.TryAdd(QuicFrame(qftHandshakeDone));
  while (!FPendingFrames.empty() && packet.TryAdd(FPendingFrames.front())) FPendingFrames.pop_front();
  if (FFlow.MaxDataPending)
    FFlow.MaxDataPending = !packet.TryAdd({.FrameType = qftMaxData, .Value = FFlow.LocalMaxData});

  for (const bool bidi : {false, true}) {
    if (!FStreams.MaxStreamsPending(bidi)) continue;
    const uint64_t type = bidi ? qftMaxStreamsBidi : qftMaxStreamsUni;
    FStreams.SetMaxStreamsPending(
        bidi, !packet.TryAdd({.FrameType = type, .Value = FStreams.LocalMaxStreams(bidi)}));
  }
  VisitStreams(FStreams, qsnControl, 0, QuicNever, [&](TQuicStream& stream) {
    AddStreamControlFrames(packet, stream);
    return !stream.HasControlFrames();
  });
}

// New streams start at once; then all take turns, from where the last packet filled up.
void TQuicConnection::AddStreamFrames(TQuicPacketBuilder& packet) {
  const auto start = [&](TQuicStream& stream) { return AddStreamFrame(stream, packet); };
  const auto takeTurn = [&](TQuicStream& stream) {
    const size_t before = packet.Size();
    const bool hadRoom = AddStreamFrame(stream, packet);
    if (packet.Size() > before) FStreamCursor = stream.Position + 1;
    return hadRoom;
  };
  const uint64_t cursor = FStreamCursor;
  if (VisitStreams(FStreams, qsnStart, 0, QuicNever, start) &&
      VisitStreams(FStreams, qsnData, cursor, QuicNever, takeTurn)) {
    VisitStreams(FStreams, qsnData, 0, cursor, takeTurn);
  }
}

// False if the packet is too full for the stream. Lost pieces and new data follow each other in one packet,
// so that a piece cut short by a larger ACK frame does not take a packet of its own.
bool TQuicConnection::AddStreamFrame(TQuicStream& stream, TQuicPacketBuilder& packet) {
  const size_t overhead = DataFrameOverhead + QuicVarIntSize(stream.Id);
  for (size_t room = packet.Room(overhead);; room = packet.Room(overhead)) {
    const uint64_t sentBefore = stream.Send.NextOffset();
    const auto chunk = stream.Send.NextChunk(room, std::min(stream.SendMax, sentBefore + FFlow.SendCredit()));
    if (!chunk) return room > 0;
    FFlow.DataSent += stream.Send.NextOffset() - sentBefore;
    packet.Add({.FrameType = qftStream,
                .StreamId = stream.Id,
                .Offset = chunk->Offset,
                .Fin = chunk->Fin,
                .Data = chunk->Data});
  }
}

}  // namespace kivquic
