/*
 * Fills in the Google side of the sign-in and passes it on to service clients. Settings and tokens
 * live in one handler, which is made when first asked for, so the accessors, the loaders and
 * ConfigureService all work on the same state. The loaders overwrite that state in place, and what
 * happens to a missing entry differs between JSON and INI. ID tokens made by this handler carry
 * Google's claims unless ClaimsClass asks for others.
 */
#include <trevix/client.h>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <trevi/config.h>
#include <trevi/json.h>

namespace trevix {

using trevi::JSONGetString;

void TGoogleClaims::Load(const kiv::TJsonObject& claims) {
  TClaims::Load(claims);
  azp = JSONGetString(&claims, "azp");
  email = JSONGetString(&claims, "email");
  email_verified = trevi::JSONGetBoolean(&claims, "email_verified");
  at_hash = JSONGetString(&claims, "at_hash");
}

const TGoogleClaims* TGoogleIDToken::GetGoogleClaims() const {
  // Null before the token is loaded, and also when ClaimsClass made an object of another class.
  return dynamic_cast<const TGoogleClaims*>(Claims());
}

std::string TGoogleIDToken::GetUniqueUserName() const {
  const TGoogleClaims* claims = GetGoogleClaims();
  // The subject is used only if the claims are of another class. Google claims without an e-mail
  // address give an empty name.
  return claims != nullptr ? claims->email : TJWTIDToken::GetUniqueUserName();
}

std::unique_ptr<TClaims> TGoogleIDToken::CreateClaims() const {
  return ClaimsClass ? TJWTIDToken::CreateClaims() : std::make_unique<TGoogleClaims>();
}

TGoogleOAuth2Handler::TGoogleOAuth2Handler(TComponent* owner) : TOAuth2Handler(owner) {
  Config.AuthURL = trevi::GoogleAuthURL;
  Config.TokenURL = trevi::GoogleTokenURL;
}

std::unique_ptr<TJWTIDToken> TGoogleOAuth2Handler::CreateIDToken() const {
  return std::make_unique<TGoogleIDToken>();
}

TGoogleOAuth2Handler& TTrevixClient::GetAuthHandler() {
  if (!FHandler) {
    // The handler gets this component as its owner; the link merely refers to it.
    FHandler.Reset(new TGoogleOAuth2Handler(this));
    // Hands over a web client that was set before the handler existed. One that is set later
    // arrives through SetWebClient.
    FHandler->WebClient.Reset(WebClient());
  }
  return *FHandler;
}

void TTrevixClient::SetWebClient(TWebClient* webClient) {
  FWebClient.Reset(webClient);
  if (FHandler && webClient != nullptr) FHandler->WebClient.Reset(webClient);
}

void TTrevixClient::LoadCredentials(std::string_view fileName) {
  if (!kiv::SameText(kiv::ExtractFileExt(fileName), ".json"))
    return LoadCredentialsFromINI(kiv::TIniFile::FromFile(fileName), "OAuth2");

  const std::optional<kiv::TJsonValue> root = kiv::ParseJson(kiv::ReadFile(fileName));
  // Checked before any setting is touched, so a root such as [1] leaves the earlier credentials as
  // they were.
  if (!root || !root->is_object()) throw ETrevixClient("Invalid credentials file format");
  LoadCredentialsFromJSON(root->get_object());
}

void TTrevixClient::LoadCredentialsFromJSON(const kiv::TJsonObject& root) {
  // If both objects are there, "installed" wins.
  const kiv::TJsonObject* secret = kiv::FindObject(root, "installed");
  if (secret == nullptr) secret = kiv::FindObject(root, "web");
  const kiv::TJsonObject* source = secret != nullptr ? secret : &root;

  // Unlike in the INI loader, an absent ID or secret becomes empty here, so no half of an older
  // pair remains.
  ClientID() = JSONGetString(source, "client_id");
  ClientSecret() = JSONGetString(source, "client_secret");
  AuthURL() = JSONGetString(source, "auth_uri", trevi::GoogleAuthURL);
  TokenURL() = JSONGetString(source, "token_uri", trevi::GoogleTokenURL);
  if (secret == nullptr) {
    RedirectUri() = JSONGetString(source, "redirect_uri", RedirectUri());
  } else if (RedirectUri().empty()) {
    RedirectUri() = "urn:ietf:wg:oauth:2.0:oob";
  }
}

void TTrevixClient::LoadCredentialsFromINI(const kiv::TIniFile& ini, std::string_view section) {
  const auto update = [&](std::string_view key, std::string& value) {
    // The present value is passed as the default, which is how an absent key keeps it.
    value = ini.ReadString(section, key, value);
  };
  update("ClientID", ClientID());
  update("ClientSecret", ClientSecret());
  update("Scopes", Scopes());
  update("RedirectUri", RedirectUri());
  AuthURL() = ini.ReadString(section, "AuthURL", trevi::GoogleAuthURL);
  TokenURL() = ini.ReadString(section, "TokenURL", trevi::GoogleTokenURL);
  // No expiry is read with the token. On a new client it is still day 0, so NeedsRefresh takes a
  // loaded token as current.
  update("AccessToken", AccessToken());
  update("RefreshToken", RefreshToken());
}

void TTrevixClient::ConfigureService(TServiceClient& service) {
  // Raised before the service is changed, so it is never left with only one of the two links.
  if (!FWebClient) throw ETrevixClient("WebClient must be assigned before configuring services");
  service.WebClient.Reset(WebClient());
  // Creates the handler if need be. All services configured here share it, and with it one set of
  // tokens.
  service.RequestSigner.Reset(&GetAuthHandler());
}

}  // namespace trevix
