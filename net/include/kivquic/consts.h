// What every layer of the QUIC transport shares: its error, two enumerations and its limits.
//
// Times below the endpoint are microseconds of a monotonic clock that starts above 0, which stands for
// "none".

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <kiv/core/bytes.h>
#include <kiv/core/errors.h>

namespace kivquic {

using kiv::TBytes;
using kiv::TByteSpan;

// The transport error codes that this side raises (RFC 9000, section 20.1).
enum TQuicErrorCode : uint64_t {
  qecNoError = 0x00,
  qecInternal = 0x01,
  qecConnectionRefused = 0x02,
  qecFlowControl = 0x03,
  qecStreamLimit = 0x04,
  qecStreamState = 0x05,
  qecFinalSize = 0x06,
  qecFrameEncoding = 0x07,
  qecTransportParameter = 0x08,
  qecConnectionIdLimit = 0x09,
  qecProtocolViolation = 0x0a,
  qecApplication = 0x0c,
  qecCryptoBufferExceeded = 0x0d,
  qecAeadLimitReached = 0x0f,
  qecCrypto = 0x100,  // Plus the number of a TLS alert.
};

// Raised inside a connection, it becomes the CONNECTION_CLOSE that the peer is sent.
class EQuicError : public kiv::EError {
 public:
  EQuicError(uint64_t errorCode, const std::string& message, uint64_t frameType = 0)
      : EError(message), ErrorCode(errorCode), FrameType(frameType) {}

  uint64_t ErrorCode;
  uint64_t FrameType;  // Of the frame that caused it; 0 for none.
};

// 0-RTT and 1-RTT share qelApplication.
enum TQuicEncryptionLevel : uint8_t { qelInitial, qelHandshake, qelApplication };
inline constexpr std::array QuicLevels{qelInitial, qelHandshake, qelApplication};

template <class T>
using TQuicPerLevel = std::array<T, QuicLevels.size()>;

enum TQuicCipherSuite : uint8_t { qcsAes128Gcm, qcsAes256Gcm, qcsChaCha20Poly1305 };

inline constexpr uint32_t QuicVersion1 = 1;
inline constexpr uint64_t QuicMaxVarInt = (uint64_t{1} << 62) - 1;
inline constexpr uint64_t QuicMaxStreamCount = uint64_t{1} << 60;
inline constexpr size_t QuicMaxCidLength = 20;
inline constexpr size_t QuicTagLength = 16;
inline constexpr size_t QuicResetTokenLength = 16;
inline constexpr uint64_t QuicNever = std::numeric_limits<uint64_t>::max();

// The largest datagram that is sent, and the smallest that may carry a client's Initial packet.
inline constexpr size_t QuicDatagramSize = 1200;

// The length of this side's connection IDs.
inline constexpr size_t QuicLocalCidLength = 8;

// The limits on what a peer can make one connection hold or do. Flow control bounds the rest.
inline constexpr size_t QuicMaxReceiveRanges = 1024;  // Separate pieces of one stream.
inline constexpr size_t QuicMaxCryptoBuffer = 65536;  // CRYPTO bytes of a level, before and inside TLS.
inline constexpr size_t QuicMaxPendingFrames = 256;   // Control frames that wait to be sent.
inline constexpr size_t QuicMaxAckRanges = 32;        // Ranges of packet numbers that are remembered.
inline constexpr size_t QuicMaxAckOnlyPackets = 512;  // Records of sent packets that need no acknowledgement.
inline constexpr size_t QuicMaxEarlyPackets = 16;     // 0-RTT packets that wait for their keys.
inline constexpr size_t QuicMaxLocalCids = 4;         // Connection IDs that are issued at a time.
inline constexpr int QuicMaxFlightRepeats = 8;        // First flights that repeated Initials bring forward.
inline constexpr size_t QuicMaxEndedStreams = 32;     // Final sizes remembered of streams that were removed.

// Once a packet is found missing, acknowledgements are not saved up for the end of a burst until this many
// have arrived in a row.
inline constexpr uint64_t QuicLossMemory = 64;

// What a piece of data held beyond a gap is charged for its bookkeeping, besides its bytes: its map node, its
// buffer's allocation and its range of offsets come to 104 to 128 bytes with glibc on a 64-bit system, the
// most for pieces of a few bytes. Pieces that touch are joined when the later one has at most
// QuicJoinedPieceSize bytes, so that a run costs few pieces.
inline constexpr size_t QuicPieceOverhead = 128;
inline constexpr size_t QuicJoinedPieceSize = 4096;

// A server gives up a handshake once its client has been silent for three probe time-outs, but never sooner
// than this many microseconds, whatever the idle time-out.
inline constexpr uint64_t QuicMinHandshakeTimeout = 1'000'000;

// And a server gives up a handshake that has not completed this many microseconds after it began, however
// often its client speaks.
inline constexpr uint64_t QuicMaxHandshakeTime = 10'000'000;

// A server whose places are all taken lets a client with a proven address in by closing the connection that
// has been idle longest, once that has been idle for this many microseconds.
inline constexpr uint64_t QuicMinIdleToGiveWay = 1'000'000;

}  // namespace kivquic
