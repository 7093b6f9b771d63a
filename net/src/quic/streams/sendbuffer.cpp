/*
 * Keeps the bytes of an outgoing stream until they are acknowledged and cuts them into chunks,
 * lost ranges before new data. NextChunk takes bytes out of the lost set or advances the next
 * offset, and the fate of a chunk comes back through OnAcked or OnLost. Once the bytes at the base
 * are acknowledged they are dropped and the base moves up, so a position in the buffer is the
 * stream offset less the base.
 */
#include <algorithm>

#include <kivquic/streams.h>

namespace kivquic {

bool TQuicSendBuffer::HasPending(uint64_t limit) const {
  if (!FLostRanges.IsEmpty()) return true;
  // While unsent data remains the limit alone decides, as the FIN can go out with the last of it.
  if (FNextOffset < EndOffset()) return FNextOffset < limit;
  return FFinished && !FFinSent && !FFinAcked;
}

std::optional<TQuicChunk> TQuicSendBuffer::NextChunk(size_t maxLength, uint64_t limit) {
  if (maxLength == 0 || !HasPending(limit)) return std::nullopt;

  if (!FLostRanges.IsEmpty()) {
    const TQuicRange lost = FLostRanges.GetRange(0);
    const size_t length = std::min<uint64_t>(lost.Length(), maxLength);
    FLostRanges.Remove(lost.Low, lost.Low + length - 1);
    return TakeChunk(lost.Low, length);
  }

  // A FIN on its own needs no credit, so the limit may lie below.
  const uint64_t end = std::clamp(limit, FNextOffset, EndOffset());
  const size_t length = std::min<uint64_t>(end - FNextOffset, maxLength);
  FNextOffset += length;
  return TakeChunk(FNextOffset - length, length);
}

// The FIN rides on every chunk that reaches the end, until it is acknowledged.
TQuicChunk TQuicSendBuffer::TakeChunk(uint64_t offset, size_t length) {
  const bool fin = FFinished && !FFinAcked && offset + length == EndOffset();
  FFinSent |= fin;
  return {offset, FBuffer.Bytes().subspan(offset - FBaseOffset, length), fin};
}

void TQuicSendBuffer::OnAcked(uint64_t offset, uint64_t length, bool fin) {
  FFinAcked |= fin;
  const uint64_t end = offset + length;
  if (length == 0 || end <= FBaseOffset) return;

  FAckedRanges.Add(std::max(offset, FBaseOffset), end - 1);
  FLostRanges.Remove(offset, end - 1);
  // Bytes acknowledged beyond a gap stay buffered: with the base at 0, an ACK of 100 to 199 frees
  // nothing until the bytes before it are acknowledged too.
  if (const TQuicRange first = FAckedRanges.GetRange(0); first.Low == FBaseOffset) {
    FAckedRanges.Remove(first.Low, first.High);
    FBuffer.Drop(first.Length());
    FBaseOffset += first.Length();
  }
}

void TQuicSendBuffer::OnLost(uint64_t offset, uint64_t length, bool fin) {
  if (fin) FFinSent = false;
  const uint64_t end = offset + length;
  if (length == 0 || end <= FBaseOffset) return;

  FLostRanges.Add(std::max(offset, FBaseOffset), end - 1);
  // Another copy of these bytes may have been acknowledged already, and what has arrived must not
  // be sent again.
  for (const TQuicRange acked : FAckedRanges.Overlapping(offset, end - 1))
    FLostRanges.Remove(acked.Low, acked.High);
}

void TQuicSendBuffer::Rewind() {
  FNextOffset = FBaseOffset;
  FLostRanges.Clear();
  FAckedRanges.Clear();
  FFinSent = false;
}

}  // namespace kivquic
