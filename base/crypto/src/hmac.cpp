/*
 * Computes HMACs with OpenSSL's one-shot call; the public functions differ only in the digest they
 * pass to the shared helper.
 */
#include <kiv/crypto/hmac.h>

#include <kiv/crypto/openssl.h>

namespace kiv {
namespace {

TBytes Hmac(const EVP_MD* digest, TByteSpan key, TByteSpan message) {
  // Room for the largest digest, cut below to the size reported, such as 32 bytes for SHA-256.
  TBytes mac(EVP_MAX_MD_SIZE);
  unsigned size = 0;
  const void* keyData = key.empty() ? "" : AsText(key).data();  // To OpenSSL, null is no key at all.
  // OpenSSL takes the key's length as an int, so a longer key must be refused before the cast.
  if (!std::in_range<int>(key.size()) || !OpenSSL().HMAC(digest, keyData, static_cast<int>(key.size()),
                                                         message.data(), message.size(), mac.data(), &size)) {
    throw ECryptoError("HMAC failed: " + TakeOpenSSLErrors());
  }
  mac.resize(size);
  return mac;
}

}  // namespace

TBytes HmacSha256(TByteSpan key, TByteSpan message) { return Hmac(OpenSSL().EVP_sha256(), key, message); }

TBytes HmacSha384(TByteSpan key, TByteSpan message) { return Hmac(OpenSSL().EVP_sha384(), key, message); }

}  // namespace kiv
