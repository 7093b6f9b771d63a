// Packet headers and packet numbers of QUIC version 1 (RFC 9000, section 17).

#pragma once

#include <span>
#include <vector>

#include <kivquic/buffers.h>

namespace kivquic {

enum TQuicPacketType : uint8_t {
  qptInitial,
  qptZeroRtt,
  qptHandshake,
  qptRetry,
  qptVersionNegotiation,
  qptOneRtt,
  qptUnsupported,  // A long header of another version.
};

// In the first byte of a short header, under its protection.
inline constexpr uint8_t QuicKeyPhaseBit = 0x04;

// A header as it arrives, still protected. Its byte strings are views of the buffer that was parsed.
struct TQuicPacketHeader {
  TQuicPacketType PacketType = qptInitial;
  uint8_t FirstByte = 0;
  uint32_t Version = 0;
  TByteSpan DestCid;
  TByteSpan SourceCid;
  TByteSpan Token;       // Of an Initial or a Retry packet.
  size_t PnOffset = 0;   // Where the packet number starts.
  size_t PacketEnd = 0;  // Where the next packet of the datagram starts.
  std::vector<uint32_t> SupportedVersions;
};

// Parses the header at the start of the buffer; false if it is malformed. A short header does not say how
// long its connection ID is, so the caller does.
bool QuicParseHeader(TByteSpan buffer, size_t shortCidLength, TQuicPacketHeader& header);

// How many bytes of a packet number to send (1 to 4), and the number that such bytes stand for (RFC 9000,
// appendices A.2 and A.3). The largest number is -1 while there is none.
size_t QuicPacketNumberLength(uint64_t packetNumber, int64_t largestAcked);
uint64_t QuicDecodePacketNumber(int64_t largestReceived, uint64_t truncated, size_t length);

// Both append a header and return the position of its packet number in the writer. Only an Initial packet has
// a token. The payload's length includes the tag; with the packet number's it must be below 16384, or
// EQuicError is raised.
size_t QuicWriteLongHeader(TQuicWriter& writer, TQuicPacketType type, TByteSpan destCid, TByteSpan sourceCid,
                           TByteSpan token, uint64_t packetNumber, size_t pnLength, size_t payloadLength);
size_t QuicWriteShortHeader(TQuicWriter& writer, TByteSpan destCid, bool keyPhase, uint64_t packetNumber,
                            size_t pnLength);

TBytes QuicBuildVersionNegotiation(TByteSpan destCid, TByteSpan sourceCid,
                                   std::span<const uint32_t> versions);

// Without its tag, which QuicRetryIntegrityTag gives.
TBytes QuicBuildRetry(TByteSpan destCid, TByteSpan sourceCid, TByteSpan token);

}  // namespace kivquic
