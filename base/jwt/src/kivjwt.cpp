/*
 * Splits, decodes and assembles compact tokens. Decoding runs from the dots through base64url to
 * JSON objects, and a failure at any of these steps counts as not being a token. Signing goes the
 * other way, with the signature itself left to the derived signer.
 */
#include <kiv/jwt/kivjwt.h>

#include <algorithm>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

bool TryDecodeObject(std::string_view part, TJsonObject& object) try {
  TBytes text;
  if (!TryDecodeBase64Url(part, text)) return false;
  std::optional<TJsonValue> value = ParseJson(AsText(text));
  if (!value || !value->is_object()) return false;
  object = std::move(value->get_object());
  return true;
} catch (const EJsonSyntaxError&) {
  return false;
}

std::string EncodeObject(const TJsonObject& object) { return EncodeBase64Url(AsBytes(JsonText(object))); }

}  // namespace

bool TJWTParts::TrySplit(std::string_view token, TJWTParts& parts) {
  if (std::ranges::count(token, '.') != 2) return false;
  const std::vector<std::string_view> pieces = Split(token, '.');
  parts = {pieces[0], pieces[1], pieces[2]};
  return true;
}

bool TJWT::TryDecode(std::string_view token, TJWT& result) {
  TJWTParts parts;
  // Filled apart from `result`, which stays untouched if either part fails.
  TJWT decoded;
  if (!TJWTParts::TrySplit(token, parts) || !TryDecodeObject(parts.Header, decoded.Header) ||
      !TryDecodeObject(parts.Payload, decoded.Claims)) {
    return false;
  }
  result = std::move(decoded);
  return true;
}

TJWT TJWT::Decode(std::string_view token) {
  TJWT result;
  if (!TryDecode(token, result)) throw EJWT("The text is not a JSON Web Token");
  return result;
}

// Encodes afresh, so white space in a received token's JSON is lost. TJWTParts::SigningInput keeps
// the text as received.
std::string TJWT::SigningInput() const { return Concat(EncodeObject(Header), ".", EncodeObject(Claims)); }

std::string TJWTSigner::Sign(TJWT token, const TJWTKey& key) const {
  // Must come before the signing input is made, so that the signature covers the name. It replaces
  // an "alg" already there, in this copy alone.
  token.Header["alg"] = AlgorithmName();
  return Concat(token.SigningInput(), ".", CreateSignature(token, key));
}

}  // namespace kiv
