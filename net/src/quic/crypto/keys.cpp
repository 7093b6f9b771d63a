/*
 * Derives the keys that protect QUIC packets, using HKDF built on HMAC. A secret, either from TLS
 * or from QuicInitialSecrets, goes into TQuicKeys, which expands it into the IV, the header
 * protection key and the AEAD key. Nonce then combines the IV with each packet number, and
 * NextGeneration derives the keys for a key update from the current secret.
 */
#include <algorithm>

#include <kiv/core/random.h>
#include <kiv/core/scopeexit.h>
#include <kiv/crypto/hmac.h>
#include <kivquic/buffers.h>
#include <kivquic/crypto.h>

namespace kivquic {
namespace {

// RFC 9001, section 5.2.
constexpr std::string_view InitialSalt = "38762cf7f55934b34d179ae6a4c80cadccbb7f0a";

TBytes Hmac(TQuicCipherSuite suite, TByteSpan key, TByteSpan message) {
  return suite == qcsAes256Gcm ? kiv::HmacSha384(key, message) : kiv::HmacSha256(key, message);
}

// Builds the HkdfLabel structure of TLS 1.3. For "quic key", no context and length 16, that is 00
// 10, then 0e for 6 + 8 characters, "tls13 quic key" and 00.
TBytes HkdfLabel(std::string_view label, TByteSpan context, size_t length) {
  constexpr std::string_view Prefix = "tls13 ";
  TQuicWriter writer;
  writer.WriteUInt16(static_cast<uint16_t>(length));
  writer.WriteByte(static_cast<uint8_t>(Prefix.size() + label.size()));
  writer.WriteBytes(kiv::AsBytes(Prefix));
  writer.WriteBytes(kiv::AsBytes(label));
  writer.WriteByte(static_cast<uint8_t>(context.size()));
  writer.WriteBytes(context);
  return std::move(writer.Buf);
}

}  // namespace

TBytes QuicHkdfExtract(TQuicCipherSuite suite, TByteSpan salt, TByteSpan keyingMaterial) {
  return Hmac(suite, salt, keyingMaterial);
}

TBytes QuicHkdfExpandLabel(TQuicCipherSuite suite, TByteSpan secret, std::string_view label,
                           TByteSpan context, size_t length) {
  const TBytes info = HkdfLabel(label, context, length);
  TBytes output;
  output.reserve(length);
  TBytes block;
  // Each block is the HMAC of the previous block, the info and the counter, and the last is cut to
  // fit. A 12-byte IV takes one round and the first 12 bytes of its block.
  for (uint8_t counter = 1; output.size() < length; ++counter) {
    kiv::Append(block, info);
    block.push_back(counter);
    block = Hmac(suite, secret, block);
    kiv::Append(output, TByteSpan(block).first(std::min(block.size(), length - output.size())));
  }
  QuicWipe(block);
  return output;
}

TQuicInitialSecrets QuicInitialSecrets(TByteSpan destCid) {
  // Initial packets use this suite whatever TLS negotiates later, and both sides can compute the
  // secrets from the connection ID.
  const TBytes secret = QuicHkdfExtract(qcsAes128Gcm, QuicHexToBytes(InitialSalt), destCid);
  return {QuicHkdfExpandLabel(qcsAes128Gcm, secret, "client in", {}, 32),
          QuicHkdfExpandLabel(qcsAes128Gcm, secret, "server in", {}, 32)};
}

TBytes QuicRandomBytes(size_t count) try { return kiv::RandomBytes(count); } catch (const kiv::EError&) {
  throw EQuicError(qecInternal, "No random bytes available");
}

TQuicKeys::TQuicKeys(IQuicCipherFactory& factory, TQuicCipherSuite suite, TByteSpan secret)
    : TQuicKeys(factory, suite, QuicBytesOf(secret),
                QuicHkdfExpandLabel(suite, secret, "quic hp", {}, QuicSuiteKeyLength(suite))) {}

// FIv is derived from FSecret, as the parameter has been moved from by then, so FSecret must be
// declared first.
TQuicKeys::TQuicKeys(IQuicCipherFactory& factory, TQuicCipherSuite suite, TBytes secret, TBytes hpKey)
    : FFactory(factory),
      FSuite(suite),
      FSecret(std::move(secret)),
      FIv(QuicHkdfExpandLabel(suite, FSecret, "quic iv", {}, TQuicNonce().size())),
      FHpKey(std::move(hpKey)),
      FHeaderProtection(factory.CreateHeaderProtection(suite, FHpKey)) {
  TBytes key = QuicHkdfExpandLabel(suite, FSecret, "quic key", {}, QuicSuiteKeyLength(suite));
  // Wipes the key even if CreateAead throws.
  const kiv::TScopeExit wipe([&] { QuicWipe(key); });
  FAead = factory.CreateAead(suite, key);
}

TQuicKeys::~TQuicKeys() {
  for (TBytes* secret : {&FSecret, &FIv, &FHpKey}) QuicWipe(*secret);
}

TQuicNonce TQuicKeys::Nonce(uint64_t packetNumber) const {
  TQuicNonce nonce;
  std::copy_n(FIv.begin(), 4, nonce.begin());
  // Only the last 8 of the 12 bytes change: a final IV byte of 2c and packet number 5 give 29.
  kiv::StoreBE<uint64_t>(&nonce[4], kiv::LoadBE<uint64_t>(&FIv[4]) ^ packetNumber);
  return nonce;
}

std::unique_ptr<TQuicKeys> TQuicKeys::NextGeneration() const {
  // The header protection key is passed on unchanged, since a key update does not replace it.
  return std::make_unique<TQuicKeys>(
      FFactory, FSuite, QuicHkdfExpandLabel(FSuite, FSecret, "quic ku", {}, FSecret.size()), FHpKey);
}

}  // namespace kivquic
