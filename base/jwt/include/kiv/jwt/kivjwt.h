// JSON Web Tokens (RFC 7519) in their compact form: header, claims and signature in base64url, joined by
// dots.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/bytes.h>
#include <kiv/json/json.h>

namespace kiv {

class EJWT : public EError {
 public:
  using EError::EError;
};

// The three parts of a token's text, still encoded. They borrow from it.
struct TJWTParts {
  std::string_view Header;
  std::string_view Payload;
  std::string_view Signature;

  // What the signature covers: the first two parts with their dot.
  std::string_view SigningInput() const { return {Header.data(), Header.size() + 1 + Payload.size()}; }

  // False unless the text has exactly two dots.
  static bool TrySplit(std::string_view token, TJWTParts& parts);
};

struct TJWT {
  TJsonObject Header;
  TJsonObject Claims;

  // Reads a token WITHOUT checking its signature. Decode raises EJWT where TryDecode returns false.
  static bool TryDecode(std::string_view token, TJWT& result);
  static TJWT Decode(std::string_view token);

  // The encoded header, a dot and the encoded claims.
  std::string SigningInput() const;
};

// Key material in the form that its algorithm expects, such as PEM text.
struct TJWTKey {
  TBytes Bytes;

  static TJWTKey FromText(std::string_view text) { return {ToBytes(text)}; }
};

// A signature algorithm.
class TJWTSigner {
 public:
  virtual ~TJWTSigner() = default;

  // The value of "alg" in the header.
  virtual std::string AlgorithmName() const = 0;

  // The signature of the token's signing input, in base64url.
  virtual std::string CreateSignature(const TJWT& token, const TJWTKey& key) const = 0;

  // Whether `token` was signed with this algorithm and key.
  virtual bool Verify(std::string_view token, const TJWTKey& key) const = 0;

  // Names this algorithm in the header, and returns the whole text of the signed token.
  std::string Sign(TJWT token, const TJWTKey& key) const;
};

}  // namespace kiv
