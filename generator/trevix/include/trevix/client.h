// The sign-in of one user at Google, for the service clients of a program.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/inifile.h>
#include <trevix/oauth2.h>

namespace trevix {

class ETrevixClient : public trevi::ETrevi {
 public:
  using ETrevi::ETrevi;
};

class TGoogleClaims : public TClaims {
 public:
  std::string azp;
  std::string email;
  bool email_verified = false;
  std::string at_hash;

  void Load(const kiv::TJsonObject& claims) override;
};

class TGoogleIDToken : public TJWTIDToken {
 public:
  // Null if the claims are of another class.
  const TGoogleClaims* GetGoogleClaims() const;

  // The e-mail address.
  std::string GetUniqueUserName() const override;

 protected:
  std::unique_ptr<TClaims> CreateClaims() const override;
};

// Starts with Google's endpoints.
class TGoogleOAuth2Handler : public TOAuth2Handler {
 public:
  explicit TGoogleOAuth2Handler(TComponent* owner = nullptr);

 protected:
  std::unique_ptr<TJWTIDToken> CreateIDToken() const override;
};

// Holds the settings and tokens, and hands service clients what they need. It never writes them anywhere. For
// one thread at a time.
class TTrevixClient : public kiv::TComponent {
 public:
  using TComponent::TComponent;

  // Owned by this component, and created on first use.
  TGoogleOAuth2Handler& GetAuthHandler();

  // Borrowed, and forgotten when it is destroyed. Setting null does not take it away from the handler.
  TWebClient* WebClient() const { return FWebClient.Get(); }
  void SetWebClient(TWebClient* webClient);

  // These live in the handler, and are read and assigned alike: client.Scopes() = "openid email".
  std::string& ClientID() { return GetAuthHandler().Config.ClientID; }
  std::string& ClientSecret() { return GetAuthHandler().Config.ClientSecret; }
  std::string& Scopes() { return GetAuthHandler().Config.Scopes; }
  std::string& RedirectUri() { return GetAuthHandler().Config.RedirectUri; }
  std::string& AuthURL() { return GetAuthHandler().Config.AuthURL; }
  std::string& TokenURL() { return GetAuthHandler().Config.TokenURL; }
  std::string& AccessToken() { return GetAuthHandler().Tokens.AccessToken; }
  std::string& RefreshToken() { return GetAuthHandler().Tokens.RefreshToken; }
  TUserConsentHandler& OnUserConsent() { return GetAuthHandler().OnUserConsent; }

  // Reads a ".json" file as a client secret, and any other as INI text with the section "OAuth2". Raises
  // ETrevixClient if the JSON is not an object.
  void LoadCredentials(std::string_view fileName);

  // Reads "client_id", "client_secret", "auth_uri" and "token_uri" from the object "installed" or "web", or
  // else from the root, with its "redirect_uri". Endpoints that are absent go back to Google's.
  void LoadCredentialsFromJSON(const kiv::TJsonObject& root);

  // The keys are called as the properties. One that is absent keeps its value, but the endpoints go back to
  // Google's.
  void LoadCredentialsFromINI(const kiv::TIniFile& ini, std::string_view section);

  // Gives a service the web client, and the handler as its signer. Raises ETrevixClient without a web client.
  void ConfigureService(TServiceClient& service);

  bool HasCredentials() { return !ClientID().empty() && !ClientSecret().empty(); }
  bool HasAccessToken() { return !AccessToken().empty(); }
  bool NeedsTokenRefresh() { return GetAuthHandler().Tokens.NeedsRefresh(); }

 private:
  kiv::TComponentLink<TWebClient> FWebClient;
  kiv::TComponentLink<TGoogleOAuth2Handler> FHandler;
};

}  // namespace trevix
