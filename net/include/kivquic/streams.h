// The bookkeeping of streams (RFC 9000, sections 2 to 4). A peer that breaks a rule makes these raise
// EQuicError with the transport's error code. Each object is for one thread at a time.

#pragma once

#include <deque>
#include <map>
#include <optional>
#include <unordered_map>

#include <kivquic/buffers.h>
#include <kivquic/transportparams.h>

namespace kivquic {

constexpr bool QuicStreamIsServerInitiated(uint64_t id) { return id & 1; }
constexpr bool QuicStreamIsBidi(uint64_t id) { return !(id & 2); }

// Puts received STREAM or CRYPTO data back in order. The caller bounds how far ahead data may lie; more than
// QuicMaxReceiveRanges separate pieces raise EQuicError with `gapsError`. Only received bytes are kept, never
// the gaps between them.
class TQuicReassembly {
 public:
  explicit TQuicReassembly(uint64_t gapsError = qecProtocolViolation) : FGapsError(gapsError) {}

  void Insert(uint64_t offset, TByteSpan bytes, bool fin);
  void SetFinalSize(uint64_t size) { CheckFinalSize(size, true); }

  // Applies the rules of the final size to data that ends at `end`, without keeping any.
  void CheckFinalSize(uint64_t end, bool fin);

  // Both take the bytes that are there without a gap.
  size_t Read(std::span<uint8_t> buffer);
  TBytes ReadAll();

  size_t Available() const { return FReadable.Size(); }
  size_t Buffered() const { return Available() + FAheadBytes; }  // The bytes held, without the gaps.

  // The memory that it takes for the bytes that it holds, read or not.
  size_t Held() const { return Available() + OutOfOrder(); }

  // The memory of what lies beyond the first gap: held, but not to be read before the gap is filled.
  size_t OutOfOrder() const { return FAheadMemory + FAhead.size() * QuicPieceOverhead; }

  void DropOutOfOrder();
  void DropAll();  // What can be read too.
  uint64_t ReadOffset() const { return FReadOffset; }
  uint64_t HighestOffset() const { return FHighestOffset; }
  std::optional<uint64_t> FinalSize() const { return FFinalSize; }

  // Whether everything up to the final size was read.
  bool IsFinished() const { return FFinalSize == FReadOffset; }

 private:
  void Place(uint64_t offset, TByteSpan bytes);
  void Absorb();

  uint64_t FGapsError;
  TQuicByteQueue FReadable;           // From FReadOffset on, up to the first gap.
  std::map<uint64_t, TBytes> FAhead;  // Beyond a gap, by offset; a run may be in several pieces.
  size_t FAheadBytes = 0;
  size_t FAheadMemory = 0;  // Their capacity.
  TQuicRangeSet FReceived;
  uint64_t FReadOffset = 0;
  uint64_t FHighestOffset = 0;
  std::optional<uint64_t> FFinalSize;
};

// A piece of a stream to send. Data is valid until its send buffer is written to or acknowledged.
struct TQuicChunk {
  uint64_t Offset = 0;
  TByteSpan Data;
  bool Fin = false;
};

// Holds written data until it is acknowledged, and knows what is to be sent or sent again.
class TQuicSendBuffer {
 public:
  void Write(TByteSpan bytes) { FBuffer.Put(FBuffer.Size(), bytes); }
  void Finish() { FFinished = true; }

  // Takes at most `maxLength` bytes: lost ones first, then new ones below the offset `limit`.
  std::optional<TQuicChunk> NextChunk(size_t maxLength, uint64_t limit = QuicNever);

  // The fate of a chunk.
  void OnAcked(uint64_t offset, uint64_t length, bool fin);
  void OnLost(uint64_t offset, uint64_t length, bool fin);

  // Makes everything that it holds new again, as if it had never been sent.
  void Rewind();

  // Whether NextChunk would give something.
  bool HasPending(uint64_t limit = QuicNever) const;

  bool Finished() const { return FFinished; }
  bool AllAcked() const { return FFinAcked && Buffered() == 0; }
  size_t Buffered() const { return FBuffer.Size(); }
  uint64_t BaseOffset() const { return FBaseOffset; }  // All below it is acknowledged.
  uint64_t NextOffset() const { return FNextOffset; }  // Nothing from it on was ever sent.
  uint64_t EndOffset() const { return FBaseOffset + Buffered(); }

 private:
  TQuicChunk TakeChunk(uint64_t offset, size_t length);

  TQuicByteQueue FBuffer;  // From FBaseOffset on.
  uint64_t FBaseOffset = 0;
  uint64_t FNextOffset = 0;
  TQuicRangeSet FLostRanges;   // Has nothing in common with FAckedRanges.
  TQuicRangeSet FAckedRanges;  // Above FBaseOffset.
  bool FFinished = false;
  bool FFinSent = false;  // And not known to be lost since.
  bool FFinAcked = false;
};

// The two halves of a stream, with their limits and the frames that are due for them.
struct TQuicStream {
  TQuicStream(uint64_t id, bool canSend, bool canReceive, uint64_t sendMax, uint64_t recvMax)
      : Id(id),
        CanSend(canSend),
        CanReceive(canReceive),
        SendMax(sendMax),
        RecvMax(recvMax),
        RecvWindow(recvMax) {}

  // Both return by how much the highest received offset grew, which counts against the connection's limit.
  uint64_t OnData(uint64_t offset, TByteSpan bytes, bool fin);
  uint64_t OnReset(uint64_t errorCode, uint64_t finalSize);

  // Moves the receive window on once less than half of it is left, unless `mayExtend` is false: then
  // CreditWanted says that it waits for ExtendCredit.
  size_t Read(std::span<uint8_t> buffer, bool mayExtend = true);
  void ExtendCredit();

  // These do nothing when repeated, or when their half has ended.
  void Reset(uint64_t errorCode);
  void StopSending(uint64_t errorCode);

  // Whether it has data or a FIN that SendMax allows.
  bool WantsToSend() const { return !LocalReset && Send.HasPending(SendMax); }
  bool HasControlFrames() const { return ResetPending || StopSendingPending || MaxStreamDataPending; }

  // Whether both halves have ended, and the application knows it.
  bool IsClosed() const;

  const uint64_t Id;
  const bool CanSend;
  const bool CanReceive;
  uint64_t Position = 0;  // In its table's order of creation.
  bool Claimed = true;    // False while the application knows nothing of a stream that the peer opened.

  TQuicSendBuffer Send;
  uint64_t SendMax;
  bool LocalReset = false;
  bool ResetPending = false;
  bool ResetAcked = false;
  uint64_t ResetCode = 0;
  bool PeerStopSending = false;
  uint64_t PeerStopSendingCode = 0;

  TQuicReassembly Recv;
  uint64_t RecvMax;
  const uint64_t RecvWindow;
  bool MaxStreamDataPending = false;
  bool CreditWanted = false;
  bool PeerReset = false;
  bool PeerResetReported = false;
  uint64_t PeerResetCode = 0;
  bool StopSendingSent = false;
  bool StopSendingPending = false;
  uint64_t StopSendingCode = 0;
  bool EarlyData = false;  // Some of its data came in a 0-RTT packet.
};

// What a stream can be waiting for room in a packet for.
enum TQuicStreamNeed : uint8_t {
  qsnControl,  // A control frame.
  qsnStart,    // Its first data.
  qsnData,     // Any data.
};

// The streams of a connection, and the limits on their number. Pointers to a stream are valid until the next
// RemoveClosed.
class TQuicStreamMap {
 public:
  TQuicStreamMap(bool isServer, const TQuicTransportParams& localParams);

  // Sets the peer's limits, also for the streams that are open already. Those beyond its limit on their
  // number send nothing until that has risen.
  void SetPeerParams(const TQuicTransportParams& params);
  void OnMaxStreams(bool bidi, uint64_t value);

  // Null at the peer's limit.
  TQuicStream* OpenLocal(bool bidi);

  // The stream that a received frame is about, which opens it and the peer's streams below it. Null if it was
  // closed and removed.
  TQuicStream* GetForFrame(uint64_t id, bool sendingPart);

  TQuicStream* Find(uint64_t id);
  const TQuicStream* Find(uint64_t id) const;

  // The final size of a stream that was removed, for the last QuicMaxEndedStreams of those that could
  // receive.
  std::optional<uint64_t> EndedFinalSize(uint64_t id) const;

  // The oldest of the streams that the peer opened and that were not accepted yet, or null.
  TQuicStream* Accept();

  // Must follow every change to a stream: it keeps what NextNeeding and RemoveClosed look at, so that neither
  // has to visit idle streams.
  void Refresh(TQuicStream& stream);

  // The first stream with that need at or after a position, or null.
  TQuicStream* NextNeeding(TQuicStreamNeed need, uint64_t position) const;

  // Removes the closed streams that are claimed, which lets the peer open as many new ones. Returns the
  // memory of the received data that they still held.
  size_t RemoveClosed();

  // Rewinds the send buffer of every stream.
  void Rewind();

  // Drop what every stream holds out of order, or all that it holds of received data; the first returns the
  // memory of what is left.
  size_t DropOutOfOrder();
  void DropReceived();

  size_t GetCount() const { return FStreams.size(); }
  uint64_t PeerMaxStreams(bool bidi) const { return FKinds[bidi].PeerMax; }
  uint64_t LocalMaxStreams(bool bidi) const { return FKinds[bidi].LocalMax; }
  bool MaxStreamsPending(bool bidi) const { return FKinds[bidi].MaxStreamsPending; }
  void SetMaxStreamsPending(bool bidi, bool pending) { FKinds[bidi].MaxStreamsPending = pending; }

 private:
  struct TKind {
    uint64_t PeerMax = 0;
    uint64_t LocalOpened = 0;
    uint64_t LocalMax = 0;
    uint64_t PeerOpened = 0;
    bool MaxStreamsPending = false;
  };

  bool IsLocal(uint64_t id) const { return QuicStreamIsServerInitiated(id) == FIsServer; }
  TQuicStream& CreateStream(uint64_t id);
  void RefreshAll();

  bool FIsServer;
  TQuicTransportParams FLocalParams;
  TQuicTransportParams FPeerParams;
  std::array<TKind, 2> FKinds;  // Unidirectional, bidirectional.
  std::unordered_map<uint64_t, TQuicStream> FStreams;
  uint64_t FNextPosition = 0;
  std::array<std::map<uint64_t, TQuicStream*>, 3> FNeeding;  // By need, then by position.
  std::vector<uint64_t> FClosed;
  std::deque<uint64_t> FAcceptQueue;
  std::vector<std::pair<uint64_t, uint64_t>> FEnded;  // Id and final size, in a ring.
  size_t FNextEnded = 0;
};

}  // namespace kivquic
