// The key schedule and packet protection of QUIC version 1 (RFC 9001, sections 5 and 6). The ciphers come
// from an IQuicCipherFactory. Keys are for one thread at a time.

#pragma once

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include <kivquic/consts.h>

namespace kivquic {

using TQuicNonce = std::array<uint8_t, 12>;
using TQuicHPMask = std::array<uint8_t, 5>;
using TQuicHPSample = std::span<const uint8_t, 16>;

// For each cipher suite: how many packets one key may protect, and how many may fail authentication over a
// connection (RFC 9001, section 6.6).
using TQuicAeadLimits = std::array<uint64_t, 3>;
inline constexpr TQuicAeadLimits QuicConfidentialityLimit{1u << 23, 1u << 23, QuicNever};
inline constexpr TQuicAeadLimits QuicIntegrityLimit{1ull << 52, 1ull << 52, 1ull << 36};

// The output of either operation is the input's own memory, or does not overlap it.
class TQuicAead {
 public:
  virtual ~TQuicAead() = default;

  // Writes the ciphertext, then its tag.
  virtual void Seal(const TQuicNonce& nonce, TByteSpan associatedData, TByteSpan plaintext,
                    uint8_t* output) = 0;

  // Writes the plaintext, and answers whether the tag at the end of the input is right.
  virtual bool Open(const TQuicNonce& nonce, TByteSpan associatedData, TByteSpan input, uint8_t* output) = 0;
};

class TQuicHeaderProtection {
 public:
  virtual ~TQuicHeaderProtection() = default;
  virtual TQuicHPMask Mask(TQuicHPSample sample) = 0;
};

class IQuicCipherFactory {
 public:
  virtual ~IQuicCipherFactory() = default;
  virtual std::unique_ptr<TQuicAead> CreateAead(TQuicCipherSuite suite, TByteSpan key) = 0;
  virtual std::unique_ptr<TQuicHeaderProtection> CreateHeaderProtection(TQuicCipherSuite suite,
                                                                        TByteSpan key) = 0;
};

// HKDF with the suite's hash (RFC 5869; RFC 8446, section 7.1).
TBytes QuicHkdfExtract(TQuicCipherSuite suite, TByteSpan salt, TByteSpan keyingMaterial);
TBytes QuicHkdfExpandLabel(TQuicCipherSuite suite, TByteSpan secret, std::string_view label,
                           TByteSpan context, size_t length);

struct TQuicInitialSecrets {
  TBytes Client;
  TBytes Server;
};

// From the destination connection ID that the client chose.
TQuicInitialSecrets QuicInitialSecrets(TByteSpan destCid);

constexpr size_t QuicSuiteKeyLength(TQuicCipherSuite suite) { return suite == qcsAes128Gcm ? 16 : 32; }

// Fit for keys. Raises EQuicError if the system's source fails.
TBytes QuicRandomBytes(size_t count);

// The keys of one direction, level and key phase. They borrow the factory, and wipe their secrets at the end.
class TQuicKeys {
 public:
  TQuicKeys(IQuicCipherFactory& factory, TQuicCipherSuite suite, TByteSpan secret);

  // With the header protection key of an earlier key phase.
  TQuicKeys(IQuicCipherFactory& factory, TQuicCipherSuite suite, TBytes secret, TBytes hpKey);
  ~TQuicKeys();

  TQuicCipherSuite Suite() const { return FSuite; }
  TByteSpan Secret() const { return FSecret; }
  TByteSpan Iv() const { return FIv; }
  TByteSpan HpKey() const { return FHpKey; }
  TQuicAead& Aead() { return *FAead; }
  TQuicHeaderProtection& HeaderProtection() { return *FHeaderProtection; }

  TQuicNonce Nonce(uint64_t packetNumber) const;

  // The keys of the next key phase.
  std::unique_ptr<TQuicKeys> NextGeneration() const;

 private:
  IQuicCipherFactory& FFactory;
  TQuicCipherSuite FSuite;
  TBytes FSecret;
  TBytes FIv;
  TBytes FHpKey;
  std::unique_ptr<TQuicAead> FAead;
  std::unique_ptr<TQuicHeaderProtection> FHeaderProtection;
};

// Protects a packet in place: header, payload, then QuicTagLength bytes of room for the tag. Packet number
// and payload must make at least 4 bytes.
void QuicProtectPacket(TQuicKeys& keys, uint64_t packetNumber, std::span<uint8_t> packet, size_t pnOffset,
                       size_t pnLength);

// Removes the header protection in place and gives the packet number as it was sent. False if the packet is
// too short.
bool QuicUnprotectHeader(TQuicHeaderProtection& protection, std::span<uint8_t> packet, size_t pnOffset,
                         size_t& pnLength, uint64_t& truncatedPn);

// Decrypts in place what follows the unprotected header, and points `payload` at it. False if it is not
// authentic; the packet is then garbage.
bool QuicDecryptPayload(TQuicKeys& keys, uint64_t packetNumber, std::span<uint8_t> packet,
                        size_t headerLength, TByteSpan& payload);

// The tag that ends a Retry packet (RFC 9001, section 5.8), for the packet without it.
TBytes QuicRetryIntegrityTag(IQuicCipherFactory& factory, TByteSpan originalDcid, TByteSpan retry);

}  // namespace kivquic
