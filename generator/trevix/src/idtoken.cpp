/*
 * Turns the text of an ID token into a claims object, whose class CreateClaims or ClaimsClass
 * decides.
 */
#include <trevix/idtoken.h>

#include <kiv/core/arithmetic.h>
#include <kiv/jwt/kivjwt.h>
#include <trevi/json.h>

namespace trevix {

void TClaims::Load(const kiv::TJsonObject& claims) {
  iss = trevi::JSONGetString(&claims, "iss");
  sub = trevi::JSONGetString(&claims, "sub");
  // The audience may be an array or a single string; "aud":"x" gives the same list as "aud":["x"].
  aud = trevi::JSONArrayToStringArray(kiv::FindArray(claims, "aud"));
  if (const auto single = kiv::FindString(claims, "aud")) aud.emplace_back(*single);
  // Read as a float because these times may have a fraction, which is cut off.
  exp = kiv::Trunc<int64_t>(trevi::JSONGetFloat(&claims, "exp"));
  iat = kiv::Trunc<int64_t>(trevi::JSONGetFloat(&claims, "iat"));
}

void TJWTIDToken::Load(std::string_view text) {
  std::unique_ptr<TClaims> claims = CreateClaims();
  claims->Load(kiv::TJWT::Decode(text).Claims);
  // Replaced only after decoding succeeded, so a bad token leaves the earlier claims in place.
  FClaims = std::move(claims);
}

std::string TJWTIDToken::GetUniqueUserName() const { return FClaims ? FClaims->sub : ""; }

std::unique_ptr<TClaims> TJWTIDToken::CreateClaims() const {
  return ClaimsClass ? ClaimsClass() : std::make_unique<TClaims>();
}

}  // namespace trevix
