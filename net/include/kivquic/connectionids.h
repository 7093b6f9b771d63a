// The connection IDs that the two sides of a connection have issued to each other (RFC 9000, section 5.1).

#pragma once

#include <vector>

#include <kivquic/frames.h>

namespace kivquic {

struct TQuicLocalCid {
  uint64_t Seq = 0;
  TBytes Cid;

  bool operator==(const TQuicLocalCid&) const = default;
};
using TQuicLocalCidArray = std::vector<TQuicLocalCid>;

// Those that packets to this side may carry. It starts with one random ID.
class TQuicLocalCids {
 public:
  TQuicLocalCids();

  const TQuicLocalCidArray& Active() const { return FActive; }
  bool HasSequence(uint64_t sequence) const;
  bool Has(TByteSpan cid) const;

  // Tops them up to what the peer will hold, and returns the NEW_CONNECTION_ID frames that say so.
  TQuicFrameArray Issue(uint64_t peerLimit);

  // Raises EQuicError if the ID was never issued.
  void Retire(uint64_t sequence);

 private:
  TQuicLocalCidArray FActive;
  uint64_t FNextSequence = 1;
};

struct TQuicPeerCid {
  uint64_t Seq = 0;
  TBytes Cid;
  TBytes ResetToken;  // Empty if none is known.
};

// Those that packets to the peer may carry.
class TQuicPeerCids {
 public:
  // A server knows none before it has processed an Initial packet.
  bool IsEmpty() const { return FActive.empty(); }

  // The one in use; empty while there is none.
  TByteSpan Current() const { return IsEmpty() ? TByteSpan() : FActive.front().Cid; }

  // The first ID comes from the handshake, which may change it, and its token from the transport parameters.
  void SetFirst(TByteSpan cid) { FActive = {{.Cid = QuicBytesOf(cid)}}; }
  void SetFirstResetToken(TByteSpan token) { FActive.at(0).ResetToken = QuicBytesOf(token); }

  // Takes a NEW_CONNECTION_ID frame and returns the RETIRE_CONNECTION_ID frames that it calls for. Raises
  // EQuicError if more than `limit` IDs are left.
  TQuicFrameArray Add(const TQuicFrame& frame, uint64_t limit);

  // Whether the datagram ends in the reset token of the ID in use.
  bool IsStatelessReset(TByteSpan datagram) const;

 private:
  std::vector<TQuicPeerCid> FActive;
  uint64_t FRetirePriorTo = 0;
};

}  // namespace kivquic
