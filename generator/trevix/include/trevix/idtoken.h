// ID tokens of OpenID Connect, which say who has signed in.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/json/json.h>

namespace trevix {

// The members are called as the claims are. One that is absent, or of another kind, is empty.
class TClaims {
 public:
  virtual ~TClaims() = default;

  std::string iss;
  std::string sub;
  std::vector<std::string> aud;
  int64_t exp = 0;  // Seconds since 1970.
  int64_t iat = 0;

  virtual void Load(const kiv::TJsonObject& claims);
};

class TJWTIDToken {
 public:
  virtual ~TJWTIDToken() = default;

  // Makes the claims object, if another class is wanted than the token's own.
  std::function<std::unique_ptr<TClaims>()> ClaimsClass;

  // Reads the claims. The signature is NOT checked, which OpenID Connect allows only for a token that came
  // straight from the token endpoint. Raises kiv::EJWT.
  void Load(std::string_view text);

  // Null before Load.
  const TClaims* Claims() const { return FClaims.get(); }

  // By default the subject.
  virtual std::string GetUniqueUserName() const;

 protected:
  virtual std::unique_ptr<TClaims> CreateClaims() const;

 private:
  std::unique_ptr<TClaims> FClaims;
};

}  // namespace trevix
