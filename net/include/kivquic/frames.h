// The frames of QUIC version 1 (RFC 9000, section 19).

#pragma once

#include <array>
#include <vector>

#include <kivquic/buffers.h>

namespace kivquic {

enum TQuicFrameType : uint64_t {
  qftPadding = 0x00,
  qftPing = 0x01,
  qftAck = 0x02,
  qftAckEcn = 0x03,
  qftResetStream = 0x04,
  qftStopSending = 0x05,
  qftCrypto = 0x06,
  qftNewToken = 0x07,
  qftStream = 0x08,  // Stands for all of 0x08 to 0x0f.
  qftMaxData = 0x10,
  qftMaxStreamData = 0x11,
  qftMaxStreamsBidi = 0x12,
  qftMaxStreamsUni = 0x13,
  qftDataBlocked = 0x14,
  qftStreamDataBlocked = 0x15,
  qftStreamsBlockedBidi = 0x16,
  qftStreamsBlockedUni = 0x17,
  qftNewConnectionId = 0x18,
  qftRetireConnectionId = 0x19,
  qftPathChallenge = 0x1a,
  qftPathResponse = 0x1b,
  qftTransportClose = 0x1c,
  qftApplicationClose = 0x1d,
  qftHandshakeDone = 0x1e,
};

// Any frame. Each type uses only its own fields.
struct TQuicFrame {
  uint64_t FrameType = qftPadding;
  TQuicRangeArray AckRanges;  // The largest first; an ACK has at least one.
  uint64_t AckDelay = 0;      // As encoded, so already scaled by the exponent.
  uint64_t Ect0Count = 0;
  uint64_t Ect1Count = 0;
  uint64_t EcnCeCount = 0;
  uint64_t StreamId = 0;
  uint64_t Offset = 0;
  bool Fin = false;
  TByteSpan Data;  // Borrowed: CRYPTO or STREAM data, a token, or the reason of a close.
  std::array<uint8_t, 8> PathData{};
  uint64_t ErrorCode = 0;
  uint64_t Value = 0;  // The final size of RESET_STREAM, or the limit of a MAX or BLOCKED frame.
  uint64_t SequenceNumber = 0;
  uint64_t RetirePriorTo = 0;
  TBytes ConnectionId;
  TBytes ResetToken;
  uint64_t ClosingFrameType = 0;
};
using TQuicFrameArray = std::vector<TQuicFrame>;

inline TQuicFrame QuicFrame(uint64_t type) { return {.FrameType = type}; }

// Appends the frame. A STREAM frame always carries its length. Raises EQuicError for an unknown type.
void QuicEncodeFrame(TQuicWriter& writer, const TQuicFrame& frame);

// The number of bytes that QuicEncodeFrame writes.
size_t QuicFrameSize(const TQuicFrame& frame);

// Reads one frame, or a whole run of PADDING. Data is a view of the reader's memory. Raises EQuicError
// (FRAME_ENCODING_ERROR) for a malformed frame.
TQuicFrame QuicDecodeFrame(TQuicReader& reader);

// Whether a packet of the level, or a 0-RTT packet, may carry the type.
bool QuicFrameAllowed(uint64_t type, TQuicEncryptionLevel level);
bool QuicFrameAllowedEarly(uint64_t type);

bool QuicFrameAckEliciting(uint64_t type);

}  // namespace kivquic
