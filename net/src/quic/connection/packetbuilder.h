#pragma once

#include <kivquic/frames.h>

namespace kivquic {

// The payload of one packet while it is being filled.
class TQuicPacketBuilder {
 public:
  TQuicPacketBuilder() = default;

  // Empties the writer and borrows it. The overhead is the size of header and tag; `size` is the most that
  // the whole packet may take, and at least that.
  TQuicPacketBuilder(TQuicEncryptionLevel level, TQuicWriter& payload, size_t pnLength, size_t overhead,
                     size_t size)
      : Level(level), PnLength(pnLength), FPayload(&payload), FOverhead(overhead), FMaxSize(size) {
    payload.Buf.clear();
  }

  TByteSpan Payload() const { return FPayload->Buf; }
  size_t Size() const { return FOverhead + FPayload->Len(); }

  // How many bytes still fit after `reserved` others.
  size_t Room(size_t reserved = 0) const { return FMaxSize - std::min(FMaxSize, Size() + reserved); }

  // False if the frame does not fit.
  bool TryAdd(TQuicFrame frame);

  // For a frame that is known to fit.
  void Add(TQuicFrame frame);

  void Pad(size_t count) { FPayload->WriteZeros(count); }

  TQuicEncryptionLevel Level = qelInitial;
  size_t PnLength = 0;
  bool AckEliciting = false;
  bool InFlight = false;
  TQuicFrameArray Frames;  // As TQuicSentPacket keeps them.

 private:
  TQuicWriter* FPayload = nullptr;
  size_t FOverhead = 0;
  size_t FMaxSize = 0;
};

}  // namespace kivquic
