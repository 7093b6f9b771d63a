/*
 * Obtains access tokens and puts them on requests. SignRequest calls Authenticate, which does
 * nothing while the token is current, and otherwise tries the refresh token before it asks the
 * user. Both ways post a form through RequestTokens and end in StoreTokens, which checks the reply
 * before it replaces the access token. The state is kept in Tokens and the last ID token, without
 * locking.
 */
#include <trevix/oauth2.h>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/core/random.h>
#include <kiv/core/text.h>
#include <kiv/http/url.h>
#include <trevi/json.h>

namespace trevix {
namespace {

using trevi::JSONGetString;

// A token counts as expired a little early, so that it does not run out on its way to the server.
constexpr int ExpiryMarginSeconds = 10;

// The client's secret and the tokens travel only over TLS (RFC 6749, section 3.2), or within this machine.
void CheckTokenEndpoint(std::string_view url) {
  kiv::TUrl parts;
  if (!kiv::TUrl::TryParse(url, parts)) throw EOAuth2("The token endpoint is not an absolute URL");
  const std::string scheme = kiv::LowerCase(parts.Scheme);
  if (!(scheme == "https" || (scheme == "http" && kiv::IsLoopbackHost(parts.Host)))) {
    // Names only the scheme and the host, since the rest of a URL could carry something
    // confidential.
    throw EOAuth2(kiv::Format("The token endpoint must use https, unless it is on this machine: %s://%s",
                              parts.Scheme, parts.Host));
  }
}

// The fields that have a value.
std::string FormOf(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  std::string form;
  for (const auto& [name, value] : fields) {
    // An empty value leaves its field out altogether, so a client without a secret sends no
    // "client_secret".
    if (!value.empty()) kiv::AppendQueryField(form, name, value);
  }
  return form;
}

}  // namespace

bool TOAuth2TokenState::NeedsRefresh() const {
  // With an unknown expiry, day 0, a token counts as current for as long as it is there.
  return AccessToken.empty() || (AccessTokenExpires.Days > 0 && kiv::Now() >= AccessTokenExpires);
}

void TOAuth2Handler::SignRequest(TWebRequest& request) {
  Authenticate();
  // Read after Authenticate, which may just have replaced the token.
  request.SetHeader("Authorization", "Bearer " + Tokens.AccessToken);
}

void TOAuth2Handler::Authenticate() {
  if (!Tokens.NeedsRefresh()) return;
  // Stands before both ways, so the user is not sent to sign in for a code that could not be
  // exchanged.
  CheckTokenEndpoint(Config.TokenURL);
  if (!TryRefresh()) AskUser();
}

bool TOAuth2Handler::TryRefresh() {
  if (Tokens.RefreshToken.empty()) return false;
  const kiv::TJsonObject reply =
      RequestTokens(FormOf({{"grant_type", "refresh_token"}, {"refresh_token", Tokens.RefreshToken}}));
  // "invalid_grant" means that the refresh token is no longer accepted, which a new sign-in can
  // mend. Any other error, or this one when there is nobody to ask, goes on to StoreTokens, which
  // raises it.
  if (OnUserConsent && JSONGetString(&reply, "error") == "invalid_grant") return false;
  StoreTokens(reply);
  return true;
}

void TOAuth2Handler::AskUser() {
  if (!OnUserConsent) throw EOAuth2("The user must sign in, but OnUserConsent is not set");
  // New for each sign-in. Comparing it with what the redirect brings is left to OnUserConsent,
  // which gets it as its second argument.
  const std::string state = kiv::EncodeBase64Url(kiv::RandomBytes(16));
  const std::string query = FormOf({{"response_type", "code"},
                                    {"client_id", Config.ClientID},
                                    {"redirect_uri", Config.RedirectUri},
                                    {"scope", Config.Scopes},
                                    {"state", state}});
  const std::string code = OnUserConsent(
      kiv::Concat(Config.AuthURL, kiv::Contains(Config.AuthURL, '?') ? "&" : "?", query), state);
  if (code.empty()) throw EOAuth2("The user gave no authorization code");
  // The redirect address is sent again because the provider compares it with the one in the
  // authorization request.
  StoreTokens(RequestTokens(
      FormOf({{"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", Config.RedirectUri}})));
}

// The endpoint's answer, which holds either tokens or an "error".
kiv::TJsonObject TOAuth2Handler::RequestTokens(std::string form) {
  if (!WebClient) throw EOAuth2("Tokens cannot be requested without a web client");
  // The "&" can be put in front because both callers pass a form that at least holds "grant_type".
  form += "&" + FormOf({{"client_id", Config.ClientID}, {"client_secret", Config.ClientSecret}});
  const TWebResponse response = WebClient->Execute(
      {.Method = "POST",
       .Url = Config.TokenURL,
       .Headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
       .Body = std::move(form)});

  std::optional<kiv::TJsonValue> reply;
  const kiv::TJsonObject* object =
      trevi::TryParseJSON(response.Body, reply) && reply ? reply->if_object() : nullptr;
  // A failure status is let through if the object has an "error", so that TryRefresh can see
  // "invalid_grant" in an HTTP 400. An HTML page from a proxy ends here.
  if (object == nullptr || !(response.IsSuccess() || object->contains("error"))) {
    throw EOAuth2(kiv::Format("The token endpoint gave no usable answer (HTTP %d)", response.StatusCode));
  }
  // Returned as a copy, since the object belongs to the local `reply`.
  return *object;
}

void TOAuth2Handler::StoreTokens(const kiv::TJsonObject& reply) {
  const std::string accessToken = JSONGetString(&reply, "access_token");
  if (reply.contains("error") || accessToken.empty()) {
    throw EOAuth2(
        kiv::Format("The token request was refused: %s", JSONGetString(&reply, "error", "no access token")));
  }
  // Comes before Tokens is changed, so an ID token that is refused leaves the earlier tokens as
  // they were. A reply without one, as a refresh may give, keeps the last ID token.
  if (const auto text = kiv::FindString(reply, "id_token")) {
    std::unique_ptr<TJWTIDToken> token = CreateIDToken();
    token->Load(*text);
    if (!trevi::TStringArrayHelper::Contains(token->Claims()->aud, Config.ClientID)) {
      throw EOAuth2("The ID token was issued for another client");
    }
    FIDToken = std::move(token);
  }

  Tokens.AccessToken = accessToken;
  // A reply to a refresh may leave out the refresh token, and then the old one stays in use.
  Tokens.RefreshToken = JSONGetString(&reply, "refresh_token", Tokens.RefreshToken);
  const int64_t lifetime = trevi::JSONGetInteger(&reply, "expires_in", -1);
  // 3600 seconds give an expiry 3590 seconds from now. A lifetime of 5 gives a time already past,
  // so the next request refreshes again. Without "expires_in" the lifetime is -1 and the expiry
  // becomes day 0, for unknown.
  Tokens.AccessTokenExpires = lifetime < 0
                                  ? kiv::TDateTime()
                                  : kiv::AddMilliseconds(kiv::Now(), (lifetime - ExpiryMarginSeconds) * 1000);
}

std::unique_ptr<TJWTIDToken> TOAuth2Handler::CreateIDToken() const { return std::make_unique<TJWTIDToken>(); }

}  // namespace trevix
