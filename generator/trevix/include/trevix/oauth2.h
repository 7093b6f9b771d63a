// The authorization-code flow of OAuth 2.0 (RFC 6749), and signing with its bearer tokens (RFC 6750).

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/datetime.h>
#include <trevi/types.h>
#include <trevix/idtoken.h>
#include <trevix/webclient.h>

namespace trevix {

// Its message never holds a secret or a token.
class EOAuth2 : public trevi::ETrevi {
 public:
  using ETrevi::ETrevi;
};

struct TOAuth2Config {
  std::string ClientID;
  std::string ClientSecret;
  std::string Scopes;  // With blanks between them.
  std::string RedirectUri;
  std::string AuthURL;
  std::string TokenURL;
};

struct TOAuth2TokenState {
  std::string AccessToken;
  std::string RefreshToken;
  kiv::TDateTime AccessTokenExpires;  // In local time; day 0 if it is not known.

  // Whether there is no access token, or its time has come.
  bool NeedsRefresh() const;
};

// Shows the user the page at `url` and returns the code that the provider sends back, or nothing if there is
// none. The redirect must bring `state` back; see TOAuthRedirectListener::ExpectedState.
using TUserConsentHandler = std::function<std::string(const std::string& url, const std::string& state)>;

class TOAuth2Handler : public TRequestSigner {
 public:
  using TRequestSigner::TRequestSigner;

  TOAuth2Config Config;
  TOAuth2TokenState Tokens;
  TUserConsentHandler OnUserConsent;
  kiv::TComponentLink<TWebClient> WebClient;

  // Makes sure that there is a current access token: by the refresh token or, if there is none or the
  // provider no longer takes it, by asking the user. Raises EOAuth2 if that fails, and before anything is
  // sent if the token endpoint is reached over plain http on another machine than this one.
  void Authenticate();

  // Authenticates, and sets the Authorization header.
  void SignRequest(TWebRequest& request) override;

  // The last one that came with an access token, or null.
  const TJWTIDToken* IDToken() const { return FIDToken.get(); }

 protected:
  virtual std::unique_ptr<TJWTIDToken> CreateIDToken() const;

 private:
  bool TryRefresh();
  void AskUser();
  kiv::TJsonObject RequestTokens(std::string form);
  void StoreTokens(const kiv::TJsonObject& reply);

  std::unique_ptr<TJWTIDToken> FIDToken;
};

}  // namespace trevix
