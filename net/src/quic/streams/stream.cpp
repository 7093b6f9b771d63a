/*
 * Tracks the receive credit of one stream and when each of its directions is done. OnData and
 * OnReset hold incoming offsets to the limit and return how far the highest offset rose, which is
 * zero for repeated data. Reading uses up the window, and credit is then renewed at once or noted
 * in CreditWanted; outgoing signals are left as pending flags and codes.
 */
#include <kivquic/streams.h>

namespace kivquic {

uint64_t TQuicStream::OnData(uint64_t offset, TByteSpan bytes, bool fin) {
  const uint64_t end = offset + bytes.size();
  if (end > RecvMax) throw EQuicError(qecFlowControl, "Stream data beyond MAX_STREAM_DATA");
  const uint64_t before = Recv.HighestOffset();
  if (PeerReset) {
    // After a reset the data is still checked against the final size but no longer stored.
    Recv.CheckFinalSize(end, fin);
  } else {
    Recv.Insert(offset, bytes, fin);
  }
  return Recv.HighestOffset() - before;
}

uint64_t TQuicStream::OnReset(uint64_t errorCode, uint64_t finalSize) {
  if (finalSize > RecvMax) throw EQuicError(qecFlowControl, "Final size beyond MAX_STREAM_DATA");
  const uint64_t before = Recv.HighestOffset();
  Recv.SetFinalSize(finalSize);
  PeerReset = true;
  PeerResetCode = errorCode;
  return Recv.HighestOffset() - before;
}

size_t TQuicStream::Read(std::span<uint8_t> buffer, bool mayExtend) {
  const size_t count = Recv.Read(buffer);
  if (mayExtend) {
    ExtendCredit();
  } else {
    CreditWanted = !Recv.FinalSize() && 2 * (RecvMax - Recv.ReadOffset()) < RecvWindow;
  }
  return count;
}

void TQuicStream::ExtendCredit() {
  CreditWanted = false;
  // Credit is renewed once less than half the window is left: with a window and limit of 1000,
  // reading up to 501 leaves 499 and raises the limit to 1501, while 500 changes nothing.
  if (!Recv.FinalSize() && 2 * (RecvMax - Recv.ReadOffset()) < RecvWindow) {
    RecvMax = std::min(Recv.ReadOffset() + RecvWindow, QuicMaxVarInt);
    MaxStreamDataPending = true;
  }
}

void TQuicStream::Reset(uint64_t errorCode) {
  if (LocalReset || Send.AllAcked()) return;
  LocalReset = ResetPending = true;
  ResetCode = errorCode;
}

void TQuicStream::StopSending(uint64_t errorCode) {
  if (StopSendingSent || PeerReset || Recv.IsFinished()) return;
  StopSendingSent = StopSendingPending = true;
  StopSendingCode = errorCode;
}

bool TQuicStream::IsClosed() const {
  const bool sendingDone = !CanSend || Send.AllAcked() || ResetAcked;
  // After a reset by the peer, missing data no longer matters; what counts is that
  // PeerResetReported is set.
  const bool receivingDone = !CanReceive || (PeerReset ? PeerResetReported : Recv.IsFinished());
  return sendingDone && receivingDone;
}

}  // namespace kivquic
