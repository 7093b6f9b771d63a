/*
 * Signs and verifies ES256 JWTs with OpenSSL, which handles ECDSA signatures in DER, while a token
 * may carry them as P1363: r and s of 32 bytes each, one after the other. Signing converts
 * OpenSSL's result when P1363 is wanted. Verifying brings either form to P1363 first, then encodes
 * it as DER again for OpenSSL.
 */
#include <kiv/net/kivjwaopenssles256.h>

#include <algorithm>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/crypto/pem.h>

namespace kiv {
namespace {

constexpr size_t IntegerSize = 32;
constexpr size_t P1363Size = 2 * IntegerSize;
// Two bytes for the sequence's tag and length, and for each integer two more, a possible zero byte
// and 32 of the number: 2 + 2 * 35 = 72.
constexpr size_t MaxDerSize = 72;
constexpr uint8_t DerInteger = 0x02;
constexpr uint8_t DerSequence = 0x30;

// Takes an element with a short-form length off the input. Gives its content, or nothing if it is malformed.
TByteSpan TakeDerElement(TByteSpan& der, uint8_t tag) {
  if (der.size() < 2 || der[0] != tag || der[1] >= 0x80 || der[1] > der.size() - 2) return {};
  const TByteSpan content = der.subspan(2, der[1]);
  der = der.subspan(2 + content.size());
  return content;
}

// Keeps the last byte even if it is zero, so that the number 0 stays one byte long and
// AddDerInteger can look at number[0].
TByteSpan WithoutLeadingZeros(TByteSpan number) {
  while (number.size() > 1 && number[0] == 0) number = number.subspan(1);
  return number;
}

bool ReadDerInteger(TByteSpan& der, TBytes& p1363) {
  const TByteSpan number = WithoutLeadingZeros(TakeDerElement(der, DerInteger));
  if (number.empty() || number.size() > IntegerSize) return false;
  // Pads on the left with zeros: a number of 31 bytes gets one before it, so that each successful
  // call adds exactly 32.
  p1363.resize(p1363.size() + IntegerSize - number.size());
  Append(p1363, number);
  return true;
}

void AddDerInteger(TBytes& der, TByteSpan number) {
  number = WithoutLeadingZeros(number);
  // DER integers are signed, so a number whose top bit is set needs a zero byte before it: 32
  // bytes then become 33.
  const bool looksNegative = number[0] >= 0x80;
  der.push_back(DerInteger);
  der.push_back(static_cast<uint8_t>(number.size() + looksNegative));
  if (looksNegative) der.push_back(0);
  Append(der, number);
}

const TOpenSSL& CheckOpenSSL() {
  if (!LoadOpenSSL()) throw EJWT("Could not load the OpenSSL library");
  return OpenSSL();
}

TEvpKey OnlyP256(TEvpKey key) {
  char group[32] = "";
  if (key) OpenSSL().EVP_PKEY_get_group_name(key.get(), group, sizeof group, nullptr);
  return std::string_view(group) == SN_X9_62_prime256v1 ? std::move(key) : nullptr;
}

TEvpKey LoadPrivateKey(const TJWTKey& key) { return OnlyP256(ReadPemPrivateKey(key.Bytes)); }

// A PEM without a readable public key is tried as a private one, so that the signing key can
// verify too.
TEvpKey LoadVerifyKey(const TJWTKey& key) {
  TEvpKey publicKey = ReadPemPublicKey(key.Bytes);
  return publicKey ? OnlyP256(std::move(publicKey)) : LoadPrivateKey(key);
}

bool TryDecodeSignature(std::string_view text, TBytes& p1363) {
  return TryDecodeBase64Url(text, p1363) && (p1363.size() == P1363Size || TryDerToP1363(p1363, p1363));
}

}  // namespace

bool TryDerToP1363(TByteSpan der, TBytes& p1363) {
  TByteSpan integers = TakeDerElement(der, DerSequence);
  // Built apart from the output, since TryDecodeSignature passes the same buffer as both: writing
  // to p1363 early would destroy what `der` still views.
  TBytes result;
  if (!der.empty() || !ReadDerInteger(integers, result) || !ReadDerInteger(integers, result)) return false;
  if (!integers.empty()) return false;
  p1363 = std::move(result);
  return true;
}

TBytes DerToP1363(TByteSpan der) {
  TBytes p1363;
  if (!TryDerToP1363(der, p1363)) throw EJWT("Invalid DER encoded ECDSA signature");
  return p1363;
}

TBytes P1363ToDer(TByteSpan p1363) {
  if (p1363.size() != P1363Size) {
    throw EJWT(Format("An ES256 P1363 signature has %d bytes, not %d", p1363.size(), P1363Size));
  }
  TBytes der{DerSequence, 0};
  AddDerInteger(der, p1363.first(IntegerSize));
  AddDerInteger(der, p1363.last(IntegerSize));
  der[1] = static_cast<uint8_t>(der.size() - 2);
  return der;
}

std::string TJWTOpenSSLSignerES256::CreateSignature(const TJWT& token, const TJWTKey& key) const {
  const TOpenSSL& ssl = CheckOpenSSL();
  const TEvpKey privateKey = LoadPrivateKey(key);
  if (!privateKey) throw EJWT("Could not read an EC private key from the JWT key");

  const TBytes input = ToBytes(token.SigningInput());
  const TDigestContext context(ssl.EVP_MD_CTX_new());
  TBytes der(MaxDerSize);
  size_t size = der.size();
  if (!context ||
      ssl.EVP_DigestSignInit(context.get(), nullptr, ssl.EVP_sha256(), nullptr, privateKey.get()) != 1 ||
      ssl.EVP_DigestSign(context.get(), der.data(), &size, input.data(), input.size()) != 1) {
    ssl.ERR_clear_error();
    throw EJWT("OpenSSL could not sign the JWT");
  }
  // EVP_DigestSign has set `size` to the length it used, which varies with r and s.
  der.resize(size);
  return EncodeBase64Url(OutputP1363 ? DerToP1363(der) : der);
}

bool TJWTOpenSSLSignerES256::Verify(std::string_view token, const TJWTKey& key) const {
  TJWTParts parts;
  TJWT decoded;
  TBytes p1363;
  if (!TJWTParts::TrySplit(token, parts) || !TryDecodeSignature(parts.Signature, p1363)) return false;
  if (!TJWT::TryDecode(token, decoded) || FindString(decoded.Header, "alg") != AlgorithmName()) return false;

  const TOpenSSL& ssl = CheckOpenSSL();
  const TEvpKey publicKey = LoadVerifyKey(key);
  const TDigestContext context(ssl.EVP_MD_CTX_new());
  const TBytes der = P1363ToDer(p1363);
  const TByteSpan input = AsBytes(parts.SigningInput());
  const bool valid =
      publicKey && context &&
      ssl.EVP_DigestVerifyInit(context.get(), nullptr, ssl.EVP_sha256(), nullptr, publicKey.get()) == 1 &&
      ssl.EVP_DigestVerify(context.get(), der.data(), der.size(), input.data(), input.size()) == 1;
  // A rejected signature can leave entries in this thread's OpenSSL error queue, where later calls
  // would find them.
  ssl.ERR_clear_error();
  return valid;
}

}  // namespace kiv
