/*
 * Writes frames into a packet's payload and records those whose loss or acknowledgement matters
 * later.
 */
#include "quic/connection/packetbuilder.h"

namespace kivquic {

bool TQuicPacketBuilder::TryAdd(TQuicFrame frame) {
  if (QuicFrameSize(frame) > Room()) return false;
  Add(std::move(frame));
  return true;
}

void TQuicPacketBuilder::Add(TQuicFrame frame) {
  QuicEncodeFrame(*FPayload, frame);
  if (!QuicFrameAckEliciting(frame.FrameType)) return;
  AckEliciting = InFlight = true;

  if (frame.FrameType == qftPing || frame.FrameType == qftPathResponse) return;  // Never repeated.
  // Only the length is kept, in Value, for OnAcked and OnLost.
  if (frame.FrameType == qftStream || frame.FrameType == qftCrypto)
    frame.Value = std::exchange(frame.Data, {}).size();
  Frames.push_back(std::move(frame));
}

}  // namespace kivquic
