// Received data is kept as pieces: the run that can be read from the read offset on, and behind a gap, pieces
// keyed by their offset, each only ever grown at its end. A piece that comes to touch the readable run is
// moved into it, which copies each byte at most once; a small one that comes to touch the piece before it is
// joined to that one, so that the pieces of a run stay few without large copies.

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

  // Only what was not received yet is placed; a duplicate keeps the bytes that came first.
  uint64_t next = start;
  for (const TQuicRange& range : FReceived.Overlapping(start, end - 1)) {
    if (range.Low > next) Place(next, bytes.subspan(next - offset, range.Low - next));
    next = std::max(next, range.High + 1);
  }
  if (next < end) Place(next, bytes.subspan(next - offset, end - next));

  FReceived.Add(start, end - 1);
  if (FReceived.GetCount() > QuicMaxReceiveRanges)
    throw EQuicError(FGapsError, "Too many gaps in received data");
}

void TQuicReassembly::Place(uint64_t offset, TByteSpan bytes) {
  if (offset == FReadOffset + FReadable.Size()) {
    FReadable.Put(FReadable.Size(), bytes);
    return Absorb();
  }

  auto after = FAhead.lower_bound(offset);
  auto piece = after;
  if (after != FAhead.begin() && std::prev(after)->first + std::prev(after)->second.size() == offset) {
    piece = std::prev(after);
  } else {
    piece = FAhead.emplace_hint(after, offset, TBytes());
  }
  const auto grow = [&](TBytes& into, TByteSpan more) {
    FAheadMemory -= into.capacity();
    kiv::Append(into, more);
    FAheadMemory += into.capacity();
    FAheadBytes += more.size();
  };
  grow(piece->second, bytes);
  if (after != FAhead.end() && after->first == piece->first + piece->second.size() &&
      after->second.size() <= QuicJoinedPieceSize) {
    FAheadBytes -= after->second.size();
    FAheadMemory -= after->second.capacity();
    grow(piece->second, after->second);
    FAhead.erase(after);
  }
}

// Moves the pieces that now follow the readable run into it.
void TQuicReassembly::Absorb() {
  while (!FAhead.empty() && FAhead.begin()->first == FReadOffset + FReadable.Size()) {
    const TBytes& piece = FAhead.begin()->second;
    FReadable.Put(FReadable.Size(), piece);
    FAheadBytes -= piece.size();
    FAheadMemory -= piece.capacity();
    FAhead.erase(FAhead.begin());
  }
}

void TQuicReassembly::DropOutOfOrder() {
  FAhead.clear();
  FAheadBytes = FAheadMemory = 0;
  FReceived.Remove(FReadOffset + Available(), QuicMaxVarInt);
}

void TQuicReassembly::DropAll() {
  DropOutOfOrder();
  FReadable = {};
  FReceived.Clear();
}

size_t TQuicReassembly::Read(std::span<uint8_t> buffer) {
  const size_t count = std::min(Available(), buffer.size());
  if (count == 0) return 0;
  std::copy_n(FReadable.Bytes().data(), count, buffer.data());
  FReadable.Drop(count);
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
