/*
 * Parses the readable front of QUIC packets into a TQuicPacketHeader, writes such headers, and
 * shortens and restores packet numbers. Parsing branches on the top bit of the first byte and, for
 * a long header, on the version, so what follows the connection IDs is read by version 1's layout
 * only in version 1. PacketEnd and PnOffset tell the caller where the packet stops and where its
 * packet number begins. The writers of numbered packets return the offset of that number in the
 * output.
 */
#include <kivquic/packets.h>

namespace kivquic {
namespace {

constexpr uint8_t LongHeaderBit = 0x80;
constexpr uint8_t FixedBit = 0x40;

// The first four packet types are numbered as on the wire.
constexpr uint8_t LongTypeBits(TQuicPacketType type) { return static_cast<uint8_t>(type << 4); }

// A short header states neither the length of its connection ID, which the caller must therefore
// know, nor that of the packet, so PacketEnd stays at the end of the buffer.
bool ParseShortHeader(TQuicReader& reader, size_t cidLength, TQuicPacketHeader& header) {
  header.PacketType = qptOneRtt;
  header.Version = QuicVersion1;
  header.DestCid = reader.ReadBytes(cidLength);
  header.PnOffset = reader.Pos();
  return header.FirstByte & FixedBit;
}

// What follows the connection IDs in version 1.
bool ParseVersion1Fields(TQuicReader& reader, TQuicPacketHeader& header) {
  // The length byte allows up to 255, and other versions may use that, so the limit applies only
  // here.
  if (header.DestCid.size() > QuicMaxCidLength || header.SourceCid.size() > QuicMaxCidLength) return false;
  if (!(header.FirstByte & FixedBit)) return false;

  header.PacketType = static_cast<TQuicPacketType>(header.FirstByte >> 4 & 3);
  if (header.PacketType == qptRetry) {
    if (reader.Remaining() < QuicTagLength) return false;
    // The token has no length of its own: it is all that precedes the tag at the end of the
    // packet.
    header.Token = reader.ReadBytes(reader.Remaining() - QuicTagLength);
    return true;
  }
  if (header.PacketType == qptInitial) header.Token = reader.ReadVarBytes();
  // The length counts from the packet number on. If its field ends at offset 32 and says 20,
  // PacketEnd is 52 and PnOffset 52 - 20 = 32. Another packet may follow at 52.
  const size_t length = reader.ReadVarBytes().size();
  header.PacketEnd = reader.Pos();
  header.PnOffset = header.PacketEnd - length;
  return true;
}

bool ParseLongHeader(TQuicReader& reader, TQuicPacketHeader& header) {
  header.Version = reader.ReadUInt32();
  header.DestCid = reader.ReadBytes(reader.ReadByte());
  header.SourceCid = reader.ReadBytes(reader.ReadByte());
  if (header.Version == QuicVersion1) return ParseVersion1Fields(reader, header);

  header.PacketType = header.Version == 0 ? qptVersionNegotiation : qptUnsupported;
  // One to three bytes left over at the end are ignored.
  while (header.Version == 0 && reader.Remaining() >= 4)
    header.SupportedVersions.push_back(reader.ReadUInt32());
  return true;
}

// The part of a long header that all versions share (RFC 8999).
void WriteInvariants(TQuicWriter& writer, uint8_t lowBits, uint32_t version, TByteSpan destCid,
                     TByteSpan sourceCid) {
  writer.WriteByte(LongHeaderBit | FixedBit | lowBits);
  writer.WriteUInt32(version);
  for (const TByteSpan cid : {destCid, sourceCid}) {
    writer.WriteByte(static_cast<uint8_t>(cid.size()));
    writer.WriteBytes(cid);
  }
}

size_t WritePacketNumber(TQuicWriter& writer, uint64_t packetNumber, size_t length) {
  writer.WriteBigEndian(packetNumber, length);
  return writer.Len() - length;
}

}  // namespace

bool QuicParseHeader(TByteSpan buffer, size_t shortCidLength, TQuicPacketHeader& header) try {
  // Clears what an earlier packet left in the header. After a false return it may be partly
  // filled.
  header = {.PacketEnd = buffer.size()};
  TQuicReader reader(buffer);
  header.FirstByte = reader.ReadByte();
  return header.FirstByte & LongHeaderBit ? ParseLongHeader(reader, header)
                                          : ParseShortHeader(reader, shortCidLength, header);
} catch (const EQuicError&) {
  return false;
}

size_t QuicPacketNumberLength(uint64_t packetNumber, int64_t largestAcked) {
  // With a largestAcked of -1 the unsigned subtraction wraps to packetNumber + 1. A distance of
  // 127 doubles to 254 and fits one byte; 128 doubles to 256 and takes two.
  const uint64_t range = 2 * (packetNumber - static_cast<uint64_t>(largestAcked));
  return range <= 0xff ? 1 : range <= 0xffff ? 2 : range <= 0xffffff ? 3 : 4;
}

uint64_t QuicDecodePacketNumber(int64_t largestReceived, uint64_t truncated, size_t length) {
  const int64_t expected = largestReceived + 1;
  const int64_t window = int64_t{1} << 8 * length;
  // Takes the high bits from the expected number, which can land one window off. With 255 received
  // and a one-byte 0xff, expected is 256 and the candidate 511; that is above 256 + 128, so the
  // result is 255.
  const int64_t candidate = (expected & ~(window - 1)) | static_cast<int64_t>(truncated);
  // The second conditions here and below keep the result under 2^62 and from going negative.
  if (candidate <= expected - window / 2 && candidate < (int64_t{1} << 62) - window)
    return candidate + window;
  if (candidate > expected + window / 2 && candidate >= window) return candidate - window;
  return candidate;
}

size_t QuicWriteLongHeader(TQuicWriter& writer, TQuicPacketType type, TByteSpan destCid, TByteSpan sourceCid,
                           TByteSpan token, uint64_t packetNumber, size_t pnLength, size_t payloadLength) {
  // The low two bits hold pnLength - 1, so pnLength must be 1 to 4; more would spill into the bits
  // above.
  WriteInvariants(writer, static_cast<uint8_t>(LongTypeBits(type) | (pnLength - 1)), QuicVersion1, destCid,
                  sourceCid);
  if (type == qptInitial) writer.WriteVarBytes(token);
  writer.WriteVarIntSized(pnLength + payloadLength, 2);
  return WritePacketNumber(writer, packetNumber, pnLength);
}

size_t QuicWriteShortHeader(TQuicWriter& writer, TByteSpan destCid, bool keyPhase, uint64_t packetNumber,
                            size_t pnLength) {
  writer.WriteByte(static_cast<uint8_t>(FixedBit | (keyPhase ? QuicKeyPhaseBit : 0) | (pnLength - 1)));
  writer.WriteBytes(destCid);
  return WritePacketNumber(writer, packetNumber, pnLength);
}

TBytes QuicBuildVersionNegotiation(TByteSpan destCid, TByteSpan sourceCid,
                                   std::span<const uint32_t> versions) {
  TQuicWriter writer;
  WriteInvariants(writer, 0, 0, destCid, sourceCid);
  for (const uint32_t version : versions) writer.WriteUInt32(version);
  return std::move(writer.Buf);
}

// The result ends with the token. The tag that ParseVersion1Fields expects behind it is not
// written here.
TBytes QuicBuildRetry(TByteSpan destCid, TByteSpan sourceCid, TByteSpan token) {
  TQuicWriter writer;
  WriteInvariants(writer, LongTypeBits(qptRetry), QuicVersion1, destCid, sourceCid);
  writer.WriteBytes(token);
  return std::move(writer.Buf);
}

}  // namespace kivquic
