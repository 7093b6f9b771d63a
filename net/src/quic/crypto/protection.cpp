// A packet's payload is sealed with its header as associated data. A sample of the result then gives the mask
// that hides the packet number and the low bits of the first byte (RFC 9001, section 5.4).

#include <kivquic/buffers.h>
#include <kivquic/crypto.h>

namespace kivquic {
namespace {

// The sample is taken as if the packet number had its greatest length.
constexpr size_t SampleOffset = 4;

// RFC 9001, section 5.8. They are public, and only keep damaged packets out.
constexpr uint8_t RetryKey[] = {0xbe, 0x0c, 0x69, 0x0b, 0x9f, 0x66, 0x57, 0x5a,
                                0x1d, 0x76, 0x6b, 0x54, 0xe3, 0x68, 0xc8, 0x4e};
constexpr TQuicNonce RetryNonce{0x46, 0x15, 0x99, 0xd3, 0x5d, 0x63, 0x2b, 0xf2, 0x23, 0x98, 0x25, 0xbb};

bool HasSample(TByteSpan packet, size_t pnOffset) {
  return packet.size() >= pnOffset + SampleOffset + TQuicHPSample::extent;
}

TQuicHPMask MaskFor(TQuicHeaderProtection& protection, TByteSpan packet, size_t pnOffset) {
  TQuicHPMask mask = protection.Mask(packet.subspan(pnOffset + SampleOffset).first<TQuicHPSample::extent>());
  mask[0] &= packet[0] & 0x80 ? 0x0f : 0x1f;
  return mask;
}

}  // namespace

void QuicProtectPacket(TQuicKeys& keys, uint64_t packetNumber, std::span<uint8_t> packet, size_t pnOffset,
                       size_t pnLength) {
  if (!HasSample(packet, pnOffset)) throw EQuicError(qecInternal, "Packet too short to protect");
  const size_t headerLength = pnOffset + pnLength;
  const auto payload = packet.subspan(headerLength, packet.size() - headerLength - QuicTagLength);
  keys.Aead().Seal(keys.Nonce(packetNumber), packet.first(headerLength), payload, payload.data());

  const TQuicHPMask mask = MaskFor(keys.HeaderProtection(), packet, pnOffset);
  packet[0] ^= mask[0];
  for (size_t i = 0; i < pnLength; ++i) packet[pnOffset + i] ^= mask[1 + i];
}

bool QuicUnprotectHeader(TQuicHeaderProtection& protection, std::span<uint8_t> packet, size_t pnOffset,
                         size_t& pnLength, uint64_t& truncatedPn) {
  pnLength = 0;
  truncatedPn = 0;
  if (!HasSample(packet, pnOffset)) return false;

  const TQuicHPMask mask = MaskFor(protection, packet, pnOffset);
  packet[0] ^= mask[0];
  pnLength = (packet[0] & 3) + 1;
  for (size_t i = 0; i < pnLength; ++i) {
    packet[pnOffset + i] ^= mask[1 + i];
    truncatedPn = truncatedPn << 8 | packet[pnOffset + i];
  }
  return true;
}

bool QuicDecryptPayload(TQuicKeys& keys, uint64_t packetNumber, std::span<uint8_t> packet,
                        size_t headerLength, TByteSpan& payload) {
  if (packet.size() < headerLength + QuicTagLength) return false;
  const auto sealed = packet.subspan(headerLength);
  if (!keys.Aead().Open(keys.Nonce(packetNumber), packet.first(headerLength), sealed, sealed.data()))
    return false;
  payload = sealed.first(sealed.size() - QuicTagLength);
  return true;
}

TBytes QuicRetryIntegrityTag(IQuicCipherFactory& factory, TByteSpan originalDcid, TByteSpan retry) {
  TQuicWriter pseudoPacket;
  pseudoPacket.WriteByte(static_cast<uint8_t>(originalDcid.size()));
  pseudoPacket.WriteBytes(originalDcid);
  pseudoPacket.WriteBytes(retry);
  TBytes tag(QuicTagLength);
  factory.CreateAead(qcsAes128Gcm, RetryKey)->Seal(RetryNonce, pseudoPacket.Buf, {}, tag.data());
  return tag;
}

}  // namespace kivquic
