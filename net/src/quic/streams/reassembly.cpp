#include <algorithm>

#include <kivquic/streams.h>

namespace kivquic {

void TQuicReassembly::CheckFinalSize(uint64_t end, bool fin) {
  if (FFinalSize && (end > *FFinalSize || (fin && end != *FFinalSize))) {
    throw EQuicError(qecFinalSize, "Data inconsistent with the final size");
  }
  if (fin && end < FHighestOffset) throw EQuicError(qecFinalSize, "Final size below received data");
  if (fin) FFinalSize = end;
  FHighestOffset = std::max(FHighestOffset, end);
}

void TQuicReassembly::Insert(uint64_t offset, TByteSpan bytes, bool fin) {
  const uint64_t end = offset + bytes.size();
  CheckFinalSize(end, fin);
  const uint64_t start = std::max(offset, FReadOffset);
  if (start >= end) return;

  FBuffer.Put(start - FReadOffset, bytes.last(end - start));
  FReceived.Add(start, end - 1);
  if (FReceived.GetCount() > QuicMaxReceiveRanges)
    throw EQuicError(FGapsError, "Too many gaps in received data");
}

size_t TQuicReassembly::Available() const {
  return !FReceived.IsEmpty() && FReceived.Min() == FReadOffset ? FReceived.GetRange(0).Length() : 0;
}

void TQuicReassembly::DropOutOfOrder() {
  const size_t available = Available();
  FBuffer.Truncate(available);
  FReceived.Remove(FReadOffset + available, QuicMaxVarInt);
}

size_t TQuicReassembly::Read(std::span<uint8_t> buffer) {
  const size_t count = std::min(Available(), buffer.size());
  if (count == 0) return 0;
  std::copy_n(FBuffer.Bytes().data(), count, buffer.data());
  FBuffer.Drop(count);
  FReadOffset += count;
  FReceived.Remove(0, FReadOffset - 1);
  return count;
}

TBytes TQuicReassembly::ReadAll() {
  TBytes bytes(Available());
  Read(bytes);
  return bytes;
}

}  // namespace kivquic
