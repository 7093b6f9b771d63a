// What each received frame does to the connection.

#include <algorithm>

#include <kivquic/connection.h>

namespace kivquic {

// Answers whether the packet must be acknowledged.
bool TQuicConnection::ProcessFrames(TQuicEncryptionLevel level, bool early, TByteSpan payload) {
  if (payload.empty()) throw EQuicError(qecProtocolViolation, "Packet without frames");
  bool ackEliciting = false;
  // A frame may close the connection, as CONNECTION_CLOSE does, and the frames after it are then
  // left unread.
  for (TQuicReader reader(payload); !reader.AtEnd() && FState < qcsClosing;) {
    // The type is read from a copy of the reader, so that QuicDecodeFrame still starts at the
    // first byte of the frame.
    const uint64_t wireType = TQuicReader(reader).ReadVarInt();  // A STREAM type with its flags.
    try {
      const TQuicFrame frame = QuicDecodeFrame(reader);
      if (!(early ? QuicFrameAllowedEarly(frame.FrameType) : QuicFrameAllowed(frame.FrameType, level))) {
        throw EQuicError(qecProtocolViolation, "Frame not allowed at this encryption level", frame.FrameType);
      }
      ackEliciting |= QuicFrameAckEliciting(frame.FrameType);
      ProcessFrame(level, early, frame);
    } catch (EQuicError& error) {
      if (error.FrameType == qftStream) error.FrameType = wireType;  // The peer is told the type it sent.
      throw;
    }
  }
  return ackEliciting;
}

// Types without a case, such as PING and PADDING, do nothing here; whether they call for an ACK
// was settled by the caller.
void TQuicConnection::ProcessFrame(TQuicEncryptionLevel level, bool early, const TQuicFrame& frame) {
  switch (frame.FrameType) {
    case qftAck:
    case qftAckEcn:
      return ProcessAck(level, frame);
    case qftCrypto:
      return ProcessCrypto(level, frame);
    case qftStream:
      return ProcessStream(frame, early);
    case qftResetStream:
      return ProcessResetStream(frame);
    case qftStopSending:
    case qftMaxStreamData:
      return ProcessSendingPartFrame(frame);
    case qftStreamDataBlocked:
      FStreams.GetForFrame(frame.StreamId, false);  // Only for its checks, and to open the stream.
      return;
    case qftMaxData:
      // Limits only rise. Packets can arrive out of order, so a MAX_DATA of 3000 that comes after
      // one of 5000 leaves 5000 in force.
      FFlow.PeerMaxData = std::max(FFlow.PeerMaxData, frame.Value);
      return;
    case qftMaxStreamsBidi:
    case qftMaxStreamsUni:
      return FStreams.OnMaxStreams(frame.FrameType == qftMaxStreamsBidi, frame.Value);
    case qftNewConnectionId:
      // A new ID can force older ones out, and the peer has to be told of each retirement.
      for (const TQuicFrame& retirement : FPeerCids.Add(frame, FLocalParams.ActiveConnectionIdLimit))
        QueueFrame(retirement);
      return;
    case qftRetireConnectionId:
      FLocalCids.Retire(frame.SequenceNumber);
      // The retired ID left a place free, which is filled again up to the peer's limit.
      return IssueConnectionIds();
    case qftPathChallenge:
      return QueueFrame({.FrameType = qftPathResponse, .PathData = frame.PathData});
    case qftTransportClose:
    case qftApplicationClose:
      return EnterDraining(frame.ErrorCode, kiv::AsText(frame.Data));
    case qftNewToken:
      if (FIsServer) throw EQuicError(qecProtocolViolation, "NEW_TOKEN from a client", frame.FrameType);
      return;
    case qftHandshakeDone:
      if (FIsServer) throw EQuicError(qecProtocolViolation, "HANDSHAKE_DONE from a client", frame.FrameType);
      return ConfirmHandshake();
  }
}

void TQuicConnection::ProcessCrypto(TQuicEncryptionLevel level, const TQuicFrame& frame) {
  if (FSpaces[level].Discarded) return;  // By an earlier frame of the same packet.
  TQuicReassembly& received = FSpaces[level].CryptoRecv;
  // The window is counted from what TLS has already been given. With ReadOffset at 1000, a frame
  // may end at 1000 + QuicMaxCryptoBuffer but not one byte later.
  if (frame.Offset + frame.Data.size() > received.ReadOffset() + QuicMaxCryptoBuffer) {
    throw EQuicError(qecCryptoBufferExceeded, "CRYPTO data too far ahead", frame.FrameType);
  }
  received.Insert(frame.Offset, frame.Data, false);
  if (received.Available() == 0) return;
  FTls.ProvideData(level, received.ReadAll());
  // This can complete the handshake and discard the space that `received` refers to, so it comes
  // last.
  CheckTls();
}

void TQuicConnection::ProcessSendingPartFrame(const TQuicFrame& frame) {
  TQuicStream* stream = FStreams.GetForFrame(frame.StreamId, true);
  if (!stream) return;
  if (frame.FrameType == qftMaxStreamData) {
    stream->SendMax = std::max(stream->SendMax, frame.Value);
  } else {
    stream->PeerStopSending = true;
    stream->PeerStopSendingCode = frame.ErrorCode;
    // The peer wants no more data, so the sending part is reset with the code that the peer gave.
    stream->Reset(frame.ErrorCode);
  }
  FStreams.Refresh(*stream);
}

void TQuicConnection::ProcessStream(const TQuicFrame& frame, bool early) {
  TQuicStream* stream = FStreams.GetForFrame(frame.StreamId, false);
  if (!stream) return CheckEndedStream(frame.StreamId, frame.Offset + frame.Data.size(), frame.Fin);
  stream->EarlyData |= early;
  // The totals over all streams are kept by difference: weigh, change, reweigh. Reweigh has to run
  // before OnStreamInput, whose handler may remove the stream.
  const TStreamWeight before = WeightOf(*stream);
  const uint64_t newBytes = stream->OnData(frame.Offset, frame.Data, frame.Fin);
  Reweigh(*stream, before);
  OnStreamInput(*stream, newBytes, frame.FrameType);
}

// A stream that is gone must still not change its final size.
void TQuicConnection::CheckEndedStream(uint64_t id, uint64_t end, bool fin) const {
  const std::optional<uint64_t> finalSize = FStreams.EndedFinalSize(id);
  // With a final size of 100, data ending at 120 is an error, and so is a FIN at 80. Data ending
  // at 80 without a FIN is merely late and passes.
  if (finalSize && (end > *finalSize || (fin && end != *finalSize)))
    throw EQuicError(qecFinalSize, "Data inconsistent with the final size");
}

TQuicConnection::TStreamWeight TQuicConnection::WeightOf(const TQuicStream& stream) {
  return {stream.Recv.Held(), stream.Recv.OutOfOrder()};
}

void TQuicConnection::Reweigh(const TQuicStream& stream, TStreamWeight before) {
  // If a stream goes from 50 held bytes to 20, the total falls by 30, even where the unsigned
  // difference wraps on the way.
  FStreamsHeld += stream.Recv.Held() - before.Held;
  FStreamsOutOfOrder += stream.Recv.OutOfOrder() - before.OutOfOrder;
}

void TQuicConnection::ProcessResetStream(const TQuicFrame& frame) {
  TQuicStream* stream = FStreams.GetForFrame(frame.StreamId, false);
  // A reset states the final size in Value, so it is checked like a FIN at that offset.
  if (!stream) return CheckEndedStream(frame.StreamId, frame.Value, true);
  if (stream->PeerReset) return stream->Recv.CheckFinalSize(frame.Value, true);  // A repeat must agree.
  const uint64_t newBytes = stream->OnReset(frame.ErrorCode, frame.Value);
  // Without this the connection's window would lose the unread part for good: with a final size of
  // 1000 and 400 bytes read, 600 count as consumed.
  FFlow.DataConsumed += frame.Value - stream->Recv.ReadOffset();  // Nobody need read the rest.
  const TStreamWeight before = WeightOf(*stream);
  stream->Recv.DropOutOfOrder();  // Its gaps are never filled now.
  Reweigh(*stream, before);
  OnStreamInput(*stream, newBytes, frame.FrameType);
}

// The handler may read the stream to its end, which removes it.
void TQuicConnection::OnStreamInput(TQuicStream& stream, uint64_t newBytes, uint64_t frameType) {
  FFlow.DataReceived += newBytes;
  // Receiving exactly LocalMaxData bytes is still allowed.
  if (FFlow.DataReceived > FFlow.LocalMaxData)
    throw EQuicError(qecFlowControl, "Connection data beyond MAX_DATA", frameType);
  FStreams.Refresh(stream);
  // Nothing may touch `stream` after this call, here or in the callers.
  if (FEvents) FEvents->QuicStreamData(*this, stream.Id);
}

void TQuicConnection::IssueConnectionIds() {
  for (const TQuicFrame& frame : FLocalCids.Issue(FPeerParams.ActiveConnectionIdLimit)) QueueFrame(frame);
}

void TQuicConnection::QueueFrame(const TQuicFrame& frame) {
  // A peer can challenge again, so responses are dropped, and early enough to leave room for the others.
  if (frame.FrameType == qftPathResponse && FPendingFrames.size() >= QuicMaxPendingFrames / 2) return;
  // The bound keeps a peer that provokes frames but lets none of them leave from growing the queue
  // without end. Were it 100, path responses would be dropped from 50 waiting frames on, and any
  // other frame would end the connection at 100.
  if (FPendingFrames.size() >= QuicMaxPendingFrames) {
    const bool ofIds = frame.FrameType == qftNewConnectionId || frame.FrameType == qftRetireConnectionId;
    if (ofIds) throw EQuicError(qecConnectionIdLimit, "Too many pending connection ID frames");
    throw EQuicError(qecProtocolViolation, "Too many pending control frames");
  }
  FPendingFrames.push_back(frame);
}

}  // namespace kivquic
