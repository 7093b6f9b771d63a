// The application's operations on streams.

#include <kivquic/connection.h>

namespace kivquic {

bool TQuicConnection::OpenStream(bool bidi, uint64_t& id) {
  // CanSendEarly lets a client open streams for 0-RTT data before the connection is established.
  // If none can be opened, id keeps its old value and the answer is false.
  const TQuicStream* stream = FState == qcsEstablished || CanSendEarly() ? FStreams.OpenLocal(bidi) : nullptr;
  if (stream) id = stream->Id;
  return stream;
}

bool TQuicConnection::AcceptStream(uint64_t& id) {
  const TQuicStream* stream = FStreams.Accept();
  if (stream) id = stream->Id;
  return stream;
}

bool TQuicConnection::WriteStream(uint64_t id, TByteSpan bytes, bool fin) {
  TQuicStream* stream = FStreams.Find(id);
  // Once the stream is finished or reset on this side, or the connection is closing, nothing more
  // can be queued.
  if (!stream || !stream->CanSend || stream->LocalReset || stream->Send.Finished() || FState >= qcsClosing)
    return false;
  stream->Send.Write(bytes);
  if (fin) stream->Send.Finish();
  FStreams.Refresh(*stream);
  return true;
}

size_t TQuicConnection::StreamBuffered(uint64_t id) const {
  const TQuicStream* stream = FStreams.Find(id);
  return stream ? stream->Send.Buffered() : 0;
}

// A stream that the application has read to the end of what came waits for more, and may be what the
// application waits on before it reads the others: its windows move even while credit is held, or an
// application that reads streams one after the other would wait for ever.
size_t TQuicConnection::ReadStream(uint64_t id, std::span<uint8_t> buffer) {
  size_t count = 0;
  bool drained = false;
  if (TQuicStream* stream = FStreams.Find(id); stream && stream->CanReceive) {
    // Taken before the read, so that the id goes into FCredit.Waiting only when CreditWanted turns
    // on in this call, and is not listed twice.
    const bool waited = stream->CreditWanted;
    const TStreamWeight before = WeightOf(*stream);
    count = stream->Read(buffer, false);
    Reweigh(*stream, before);
    if (!stream->PeerReset) FFlow.DataConsumed += count;  // A reset has counted them already.
    FBytesRead += count;
    stream->Claimed = true;
    // A stream whose final size is known gets no more data beyond it, so it does not count as
    // drained and needs no early credit.
    drained = stream->Recv.Held() == 0 && !stream->Recv.FinalSize();
    if (drained && stream->CreditWanted) {
      stream->ExtendCredit();
      if (waited) std::erase(FCredit.Waiting, id);
    } else if (stream->CreditWanted && !waited) {
      FCredit.Waiting.push_back(id);
    }
    FStreams.Refresh(*stream);
  }

  // Credit is wanted once less than half the window is left. With a window and limit of 1000, 500
  // consumed bytes leave 500, which is still enough; 501 leave 499, and 998 < 1000 sets the flag.
  if (2 * (FFlow.LocalMaxData - FFlow.DataConsumed) < FLocalParams.InitialMaxData) FCredit.DataWanted = true;
  // Goes around the hold for a drained stream. Clearing the flag here keeps ReleaseCredit from
  // extending the same credit again.
  if (drained && std::exchange(FCredit.DataWanted, false)) ExtendDataCredit();
  ReleaseCredit();
  RemoveClosedStreams();
  return count;
}

void TQuicConnection::HoldCredit(bool hold) {
  FCredit.Hold = hold;
  ReleaseCredit();
}

void TQuicConnection::ReleaseCredit() {
  if (!MayExtendCredit()) return;
  // The list is emptied before the loop. Streams that are gone by now, or that ReadStream has
  // already extended, are skipped.
  for (const uint64_t id : std::exchange(FCredit.Waiting, {})) {
    if (TQuicStream* stream = FStreams.Find(id); stream && stream->CreditWanted) {
      stream->ExtendCredit();
      FStreams.Refresh(*stream);
    }
  }
  if (std::exchange(FCredit.DataWanted, false)) ExtendDataCredit();
}

void TQuicConnection::ExtendDataCredit() {
  const uint64_t window = FLocalParams.InitialMaxData;
  if (2 * (FFlow.LocalMaxData - FFlow.DataConsumed) < window) {
    // The new limit is a full window past what was consumed: 501 bytes and a window of 1000 give
    // 1501. The cap is there because the limit is sent as a variable-length integer.
    FFlow.LocalMaxData = std::min(FFlow.DataConsumed + window, QuicMaxVarInt);
    FFlow.MaxDataPending = true;
  }
}

void TQuicConnection::RemoveClosedStreams() { FStreamsHeld -= FStreams.RemoveClosed(); }

bool TQuicConnection::StreamFinished(uint64_t id) const {
  const TQuicStream* stream = FStreams.Find(id);
  // An id that is not found counts as finished, since closed streams are removed. A reset stream
  // does not; StreamReset reports that.
  return !stream || (stream->Recv.IsFinished() && !stream->PeerReset);
}

bool TQuicConnection::StreamReset(uint64_t id, uint64_t& errorCode) {
  TQuicStream* stream = FStreams.Find(id);
  errorCode = stream ? stream->PeerResetCode : 0;
  if (!stream || !stream->PeerReset) return false;
  stream->PeerResetReported = stream->Claimed = true;
  FStreams.Refresh(*stream);
  // This may remove the stream, so the pointer must not be used afterwards.
  RemoveClosedStreams();
  return true;
}

bool TQuicConnection::StreamIsEarly(uint64_t id) const {
  const TQuicStream* stream = FStreams.Find(id);
  return stream && stream->EarlyData;
}

void TQuicConnection::ResetStream(uint64_t id, uint64_t errorCode) {
  // The code travels as a variable-length integer, so it is checked before the stream is looked up
  // or changed.
  QuicCheckVarInt(errorCode);
  TQuicStream* stream = FStreams.Find(id);
  if (!stream || !stream->CanSend) return;
  stream->Reset(errorCode);
  FStreams.Refresh(*stream);
}

void TQuicConnection::StopSending(uint64_t id, uint64_t errorCode) {
  QuicCheckVarInt(errorCode);
  TQuicStream* stream = FStreams.Find(id);
  if (!stream || !stream->CanReceive) return;
  stream->StopSending(errorCode);
  FStreams.Refresh(*stream);
}

}  // namespace kivquic
