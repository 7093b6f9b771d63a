/*
 * Records which packets have arrived and decides when an ACK is due; a deadline of 0 means that
 * none is.
 */
#include <kivquic/recovery.h>

namespace kivquic {

void TQuicAckTracker::OnPacket(uint64_t packetNumber, bool ackEliciting, bool immediate, uint64_t now,
                               uint64_t maxAckDelay) {
  const bool outOfOrder = !FReceived.IsEmpty() && packetNumber != FReceived.Max() + 1;
  if (FReceived.IsEmpty() || packetNumber > FReceived.Max()) FLargestRecvTime = now;

  FReceived.Add(packetNumber, packetNumber);
  if (FReceived.GetCount() > QuicMaxAckRanges) {
    // The oldest range is dropped to bound the memory and the size of the ACK.
    FReceived.Remove(0, FReceived.GetRange(0).High);
    FFloor = FReceived.Min();
  }

  FHasNew = true;
  if (!ackEliciting) return;
  const bool anotherWaits = FAckDeadline != 0;
  // Only a lone packet in order may wait; a second one that wants an ACK makes it due at once.
  FAckDeadline = immediate || outOfOrder || anotherWaits ? now : now + maxAckDelay;
}

TQuicFrame TQuicAckTracker::BuildFrame(uint64_t now, uint64_t ackDelayExponent) const {
  return {.FrameType = qftAck,
          .AckRanges = {FReceived.Ranges().rbegin(), FReceived.Ranges().rend()},
          .AckDelay = (now - FLargestRecvTime) >> ackDelayExponent};
}

void TQuicAckTracker::OnAckSent() {
  FHasNew = false;
  FAckDeadline = 0;
}

}  // namespace kivquic
