// ES256 for JSON Web Tokens: ECDSA over P-256 with SHA-256 (RFC 7518, section 3.4). Keys are PEM text.

#pragma once

#include <kiv/jwt/kivjwt.h>

namespace kiv {

// Threads may share a signer. Signing and verifying raise EJWT if OpenSSL cannot be loaded.
class TJWTOpenSSLSignerES256 : public TJWTSigner {
 public:
  inline static bool DefaultOutputP1363 = true;

  // Whether signatures take the 64-byte form that RFC 7518 asks for, or stay in DER.
  bool OutputP1363 = DefaultOutputP1363;

  std::string AlgorithmName() const override { return "ES256"; }

  // Raises EJWT unless the key is a private P-256 key.
  std::string CreateSignature(const TJWT& token, const TJWTKey& key) const override;

  // Takes a public or a private key, and either form of signature. False for any bad token or key. It does
  // not look at the claims: times and audience are the caller's to check.
  bool Verify(std::string_view token, const TJWTKey& key) const override;
};

// Between the two forms of a signature: a DER sequence of the integers r and s, and their 32 bytes each, side
// by side (IEEE P1363). Malformed input gives false or raises EJWT.
bool TryDerToP1363(TByteSpan der, TBytes& p1363);
TBytes DerToP1363(TByteSpan der);
TBytes P1363ToDer(TByteSpan p1363);

}  // namespace kiv
