// Each cipher object expands its key once, into a context that OpenSSL wipes when it is freed. A packet then
// only sets the nonce.

#include <algorithm>

#include "quic/crypto/entrypoints.h"

namespace kivquic {
namespace {

// Indexed by TQuicCipherSuite.
constexpr const char* AeadNames[] = {"aes-128-gcm", "aes-256-gcm", "chacha20-poly1305"};
// Must keep the same order as AeadNames, since the suite indexes both.
constexpr const char* HpNames[] = {"aes-128-ecb", "aes-256-ecb", "chacha20"};

// One OpenSSL cipher context with its key set. For an AEAD packet the order is Begin, Update with
// the associated data, Update with the payload, then Finish; GetTag follows Finish, but SetTag
// must precede it. The methods answer OpenSSL's result and leave the check to the caller.
class TCipher {
 public:
  TCipher(const char* name, TQuicCipherSuite suite, TByteSpan key, const char* failure) {
    const EVP_CIPHER* cipher = FSsl.EVP_get_cipherbyname(name);
    // OpenSSL gets the key as a bare pointer and reads as many bytes as the cipher needs, so the
    // length has to be checked here.
    CheckSSL(FContext && cipher && key.size() == QuicSuiteKeyLength(suite), failure);
    CheckSSL(FSsl.EVP_CipherInit_ex(FContext.get(), cipher, nullptr, key.data(), nullptr, 1), failure);
  }

  int Begin(const uint8_t* iv, bool encrypt) {
    // Null for the cipher and key keeps the expanded key; only the nonce and the direction change.
    return FSsl.EVP_CipherInit_ex(FContext.get(), nullptr, nullptr, nullptr, iv, encrypt);
  }

  // Without an output, the input is associated data.
  int Update(TByteSpan input, uint8_t* output) {
    // An empty span may have a null pointer, which OpenSSL could take for something other than no
    // data, so it counts as done.
    if (input.empty()) return 1;
    int written = 0;
    return FSsl.EVP_CipherUpdate(FContext.get(), output, &written, input.data(),
                                 static_cast<int>(input.size()));
  }

  // When decrypting with an AEAD, this is the step that compares the tag.
  int Finish() {
    uint8_t nothing[EVP_MAX_BLOCK_LENGTH];
    int written = 0;
    return FSsl.EVP_CipherFinal_ex(FContext.get(), nothing, &written);
  }

  int GetTag(uint8_t* tag) {
    return FSsl.EVP_CIPHER_CTX_ctrl(FContext.get(), EVP_CTRL_AEAD_GET_TAG, QuicTagLength, tag);
  }

  int SetTag(const uint8_t* tag) {
    return FSsl.EVP_CIPHER_CTX_ctrl(FContext.get(), EVP_CTRL_AEAD_SET_TAG, QuicTagLength,
                                    const_cast<uint8_t*>(tag));
  }

 private:
  // Must stay declared before FContext, whose initializer uses it.
  const kiv::TOpenSSL& FSsl = kiv::OpenSSL();
  kiv::TCipherContext FContext{FSsl.EVP_CIPHER_CTX_new()};
};

class TQuicOpenSSLAead final : public TQuicAead {
 public:
  TQuicOpenSSLAead(TQuicCipherSuite suite, TByteSpan key)
      : FCipher(AeadNames[suite], suite, key, InitFailed) {}

  // The tag goes right behind the ciphertext, so output needs room for QuicTagLength more bytes
  // than the plaintext. Output may be the plaintext's own memory, as QuicProtectPacket has it.
  void Seal(const TQuicNonce& nonce, TByteSpan associatedData, TByteSpan plaintext,
            uint8_t* output) override {
    Begin(nonce, associatedData, true);
    CheckSSL(FCipher.Update(plaintext, output), "AEAD encryption failed");
    CheckSSL(FCipher.Finish(), "AEAD final failed");
    CheckSSL(FCipher.GetTag(output + plaintext.size()), "AEAD tag failed");
  }

  // The output is written before the tag is checked, so on false its content must not be used.
  bool Open(const TQuicNonce& nonce, TByteSpan associatedData, TByteSpan input, uint8_t* output) override {
    if (input.size() < QuicTagLength) return false;
    Begin(nonce, associatedData, false);
    CheckSSL(FCipher.Update(input.first(input.size() - QuicTagLength), output), "AEAD decryption failed");
    CheckSSL(FCipher.SetTag(input.last(QuicTagLength).data()), "AEAD tag failed");
    // A wrong tag is an ordinary result for a damaged packet and answers false, while failures of
    // the earlier steps throw.
    return FCipher.Finish() == 1;
  }

 private:
  static constexpr const char* InitFailed = "AEAD init failed";

  void Begin(const TQuicNonce& nonce, TByteSpan associatedData, bool encrypt) {
    CheckSSL(FCipher.Begin(nonce.data(), encrypt), InitFailed);
    CheckSSL(FCipher.Update(associatedData, nullptr), "AEAD associated data failed");
  }

  TCipher FCipher;
};

// AES encrypts the sample; ChaCha20 takes it as counter and nonce, and encrypts zeros (RFC 9001,
// section 5.4).
class TQuicOpenSSLHeaderProtection final : public TQuicHeaderProtection {
 public:
  TQuicOpenSSLHeaderProtection(TQuicCipherSuite suite, TByteSpan key)
      : FCipher(HpNames[suite], suite, key, InitFailed), FIsChaCha(suite == qcsChaCha20Poly1305) {}

  TQuicHPMask Mask(TQuicHPSample sample) override {
    TQuicHPMask mask{};
    // AES in ECB mode has no nonce, so the key and direction from the constructor stay in force.
    if (FIsChaCha) CheckSSL(FCipher.Begin(sample.data(), true), InitFailed);
    // An update may write up to a block more than its input.
    uint8_t output[TQuicHPSample::extent + EVP_MAX_BLOCK_LENGTH];
    // The sample is one whole AES block, so it comes out at once and no Finish is needed. Only the
    // first bytes become the mask.
    CheckSSL(FCipher.Update(FIsChaCha ? TByteSpan(mask) : TByteSpan(sample), output),
             "Header protection failed");
    std::copy_n(output, mask.size(), mask.begin());
    return mask;
  }

 private:
  static constexpr const char* InitFailed = "Header protection init failed";

  TCipher FCipher;
  bool FIsChaCha;
};

}  // namespace

std::unique_ptr<TQuicAead> TQuicOpenSSLCipherFactory::CreateAead(TQuicCipherSuite suite, TByteSpan key) {
  return std::make_unique<TQuicOpenSSLAead>(suite, key);
}

std::unique_ptr<TQuicHeaderProtection> TQuicOpenSSLCipherFactory::CreateHeaderProtection(
    TQuicCipherSuite suite, TByteSpan key) {
  return std::make_unique<TQuicOpenSSLHeaderProtection>(suite, key);
}

}  // namespace kivquic
