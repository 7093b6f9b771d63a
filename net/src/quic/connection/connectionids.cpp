/*
 * Keeps the connection IDs of both ends of a QUIC connection. One class issues random IDs for this
 * side and forgets them when the peer retires them; the other collects the peer's IDs and retires
 * those the peer wants gone. Both return the frames to send instead of sending them, so the caller
 * has to pass them on.
 */
#include <kivquic/connectionids.h>

#include <algorithm>

#include <kivquic/crypto.h>

namespace kivquic {

TQuicLocalCids::TQuicLocalCids() : FActive{{0, QuicRandomBytes(QuicLocalCidLength)}} {}

bool TQuicLocalCids::HasSequence(uint64_t sequence) const {
  return std::ranges::find(FActive, sequence, &TQuicLocalCid::Seq) != FActive.end();
}

bool TQuicLocalCids::Has(TByteSpan cid) const {
  return std::ranges::any_of(FActive, [&](const TQuicLocalCid& own) { return QuicBytesEqual(own.Cid, cid); });
}

TQuicFrameArray TQuicLocalCids::Issue(uint64_t peerLimit) {
  TQuicFrameArray frames;
  while (FActive.size() < std::min<uint64_t>(peerLimit, QuicMaxLocalCids)) {
    FActive.push_back({FNextSequence++, QuicRandomBytes(QuicLocalCidLength)});
    // The token is not kept: this side sends no stateless resets.
    frames.push_back({.FrameType = qftNewConnectionId,
                      .SequenceNumber = FActive.back().Seq,
                      .ConnectionId = FActive.back().Cid,
                      .ResetToken = QuicRandomBytes(QuicResetTokenLength)});
  }
  return frames;
}

void TQuicLocalCids::Retire(uint64_t sequence) {
  // A sequence that was issued but is already gone passes this check and erases nothing.
  if (sequence >= FNextSequence) {
    throw EQuicError(qecProtocolViolation, "Retirement of an unissued connection ID", qftRetireConnectionId);
  }
  std::erase_if(FActive, [&](const TQuicLocalCid& own) { return own.Seq == sequence; });
}

TQuicFrameArray TQuicPeerCids::Add(const TQuicFrame& frame, uint64_t limit) {
  if (std::ranges::find(FActive, frame.SequenceNumber, &TQuicPeerCid::Seq) != FActive.end()) return {};
  FActive.push_back({frame.SequenceNumber, frame.ConnectionId, frame.ResetToken});
  FRetirePriorTo = std::max(FRetirePriorTo, frame.RetirePriorTo);

  // One always stays: the ID that raised FRetirePriorTo does not lie below it.
  TQuicFrameArray retirements;
  // A frame that comes late, say sequence 2 when FRetirePriorTo is 3, was added above and is
  // dropped here at once, so the peer still gets its retirement.
  std::erase_if(FActive, [&](const TQuicPeerCid& peer) {
    if (peer.Seq >= FRetirePriorTo) return false;
    retirements.push_back({.FrameType = qftRetireConnectionId, .SequenceNumber = peer.Seq});
    return true;
  });
  // Checked after the retirements, so that an ID may replace another at the limit: with a limit of
  // 2, IDs 0 and 1 and a new ID 2 that retires those below 1, two remain.
  if (FActive.size() > limit)
    throw EQuicError(qecConnectionIdLimit, "Too many connection IDs", frame.FrameType);
  return retirements;
}

bool TQuicPeerCids::IsStatelessReset(TByteSpan datagram) const {
  constexpr size_t MinSize = 21;
  return datagram.size() >= MinSize && !IsEmpty() &&
         QuicBytesEqualConstantTime(datagram.last(QuicResetTokenLength), FActive.front().ResetToken);
}

}  // namespace kivquic
