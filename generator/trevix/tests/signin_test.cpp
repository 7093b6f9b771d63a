#include <gmock/gmock.h>
#include <sys/socket.h>

#include <future>
#include <tuple>

#include <kiv/core/numbertext.h>
#include <kiv/http/url.h>
#include <kiv/jwt/kivjwt.h>
#include <kiv/test/webserver.h>
#include <trevi/config.h>
#include <trevix/client.h>
#include <trevix/oauthredirect.h>

namespace trevix {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::ThrowsMessage;

int StatusOf(const std::string& url) { return kiv::SendHttpRequest({.Url = url}).StatusCode; }

kiv::TTcpStream ConnectTo(const TOAuthRedirectListener& listener) {
  kiv::TUrl url;
  kiv::TUrl::TryParse(listener.RedirectURI(), url);
  return kiv::TTcpStream::Connect(url.Host, kiv::ParseIntOr<uint16_t>(url.Port, 0));
}

TEST(RedirectListener, OutlastsIdleStrayAndForgedRequests) {
  TOAuthRedirectListener listener(0);
  listener.ExpectedState = "s1";
  listener.IOTimeout = 1000;
  const kiv::TTcpStream idle = ConnectTo(listener);
  auto code = std::async([&] { return listener.WaitForCode(); });

  EXPECT_EQ(StatusOf(listener.RedirectURI() + "/favicon.ico"), 404);
  EXPECT_EQ(StatusOf(listener.RedirectURI() + "/?code=forged&state=s2"), 404);
  EXPECT_EQ(StatusOf(listener.RedirectURI() + "/?state=s1&CODE=4%2F0Ab&scope=x"), 200);
  EXPECT_EQ(code.get(), "4/0Ab");
}

TEST(RedirectListener, TheFirstAnswerCountsEvenIfItsBrowserHasGone) {
  TOAuthRedirectListener listener(0);
  {
    kiv::TTcpStream browser = ConnectTo(listener);
    const linger reset{.l_onoff = 1, .l_linger = 0};
    setsockopt(browser.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    browser.WriteText("GET /?error=access_denied HTTP/1.1\r\n\r\n");
  }
  ConnectTo(listener).WriteText("GET /?code=later HTTP/1.1\r\n\r\n");
  EXPECT_THAT([&] { listener.WaitForCode(); },
              ThrowsMessage<EOAuthRedirect>("Authorization was refused: access_denied"));
  EXPECT_EQ(listener.WaitForCode(), "later");
}

TEST(RedirectListener, ACodeCanBePastedInEitherForm) {
  EXPECT_EQ(ExtractAuthCode(" http://127.0.0.1/?a&code=4%2Fx\n"), "4/x");
  EXPECT_EQ(ExtractAuthCode(" 4/x "), "4/x");
  EXPECT_EQ(ExtractAuthCode("/?codex=1"), "");
}

class SignIn : public testing::Test {
 protected:
  SignIn() {
    Client.SetWebClient(Web.get());
    Client.LoadCredentialsFromJSON(
        {{"client_id", "me"}, {"client_secret", "s3cret"}, {"token_uri", Server.Url("/token")}});
    Client.OnUserConsent() = [this](const std::string& url, const std::string& state) {
      EXPECT_EQ(QueryParam(QueryPart(url), "state"), state);
      ++Consents;
      return "4/0Ab";
    };
    Client.ConfigureService(Service);
  }

  void Grant(const char* accessToken, const char* audience = "me") {
    const kiv::TJWT id{{{"alg", "RS256"}}, {{"aud", audience}, {"email", "a@example.com"}}};
    Server.Serve("/token", kiv::JsonText(kiv::TJsonObject{{"access_token", accessToken},
                                                          {"refresh_token", "r1"},
                                                          {"expires_in", 3600},
                                                          {"id_token", id.SigningInput() + ".c2ln"}}));
  }

  void Call() { Service.Execute({.Url = Server.Url("/api")}); }

  kiv::test::TWebServer Server;
  std::unique_ptr<TWebClient> Web = std::make_unique<TWebClient>();
  TTrevixClient Client;
  TServiceClient Service;
  int Consents = 0;
};

TEST_F(SignIn, TheCodeIsExchangedAndTheTokenSentAndRefreshed) {
  Grant("t1");
  Call();
  Call();
  EXPECT_EQ(Client.GetAuthHandler().IDToken()->GetUniqueUserName(), "a@example.com");

  Grant("t2");
  Client.GetAuthHandler().Tokens.AccessTokenExpires = kiv::Now();
  Call();
  EXPECT_EQ(Consents, 1);
  EXPECT_THAT(Server.Requests(),
              testing::ElementsAre(
                  EndsWith("grant_type=authorization_code&code=4%2F0Ab&client_id=me&client_secret=s3cret"),
                  HasSubstr("Authorization: Bearer t1\r\n"), HasSubstr("Bearer t1"),
                  HasSubstr("grant_type=refresh_token&refresh_token=r1&"), HasSubstr("Bearer t2")));
}

TEST_F(SignIn, ARefusalOrAForeignIdTokenLeavesNoToken) {
  Client.RefreshToken() = "revoked";
  Server.Serve("/token", R"({"error":"invalid_grant"})", "400 Bad Request");
  EXPECT_THAT([&] { Call(); },
              ThrowsMessage<EOAuth2>(AllOf(HasSubstr("invalid_grant"), Not(HasSubstr("s3cret")))));
  EXPECT_EQ(Consents, 1);

  Grant("t1", "someone else");
  EXPECT_THROW(Call(), EOAuth2);
  EXPECT_FALSE(Client.HasAccessToken());
}

// Gives every request a token, and counts them.
class TTokenPeer : public TWebClient {
 public:
  TWebResponse Execute(const TWebRequest&) override {
    ++Requests;
    return {.StatusCode = 200, .Body = R"({"access_token":"t1"})"};
  }
  int Requests = 0;
};

TEST_F(SignIn, TheSecretGoesOverPlainHttpOnlyToThisMachine) {
  TTokenPeer peer;
  Client.SetWebClient(&peer);
  const std::tuple<const char*, bool, const char*> cases[] = {
      {"https://oauth2.example/token", true, ""},
      {"http://127.0.0.2:8/token", true, ""},
      {"http://[::1]/token", true, ""},
      {"HTTP://LocalHost/token", true, ""},
      {"http://oauth2.example/token", false,
       "must use https, unless it is on this machine: http://oauth2.example"},
      {"http://127.0.0.1.example/token", false, "must use https"},
      {"http://10.0.0.1/token", false, "must use https"},
      {"ftp://127.0.0.1/token", false, "must use https"},
      {"", false, "is not an absolute URL"}};
  for (const auto& [url, allowed, refusal] : cases) {
    Client.AccessToken().clear();
    Client.TokenURL() = url;
    peer.Requests = 0;
    if (allowed) {
      EXPECT_NO_THROW(Client.GetAuthHandler().Authenticate()) << url;
    } else {
      EXPECT_THAT([&] { Client.GetAuthHandler().Authenticate(); }, ThrowsMessage<EOAuth2>(HasSubstr(refusal)))
          << url;
    }
    EXPECT_EQ(peer.Requests, allowed ? 1 : 0) << url;
    EXPECT_EQ(Consents, allowed ? 1 : 0) << url;
    Consents = 0;
  }
}

TEST_F(SignIn, ADestroyedWebClientIsForgottenEverywhere) {
  Web.reset();
  EXPECT_THROW(Call(), EOAuth2);
  EXPECT_THROW(Client.ConfigureService(Service), ETrevixClient);
}

TEST_F(SignIn, CredentialsFilesResetTheEndpointsButKeepTheRest) {
  const kiv::test::TTempFolder folder;
  Client.LoadCredentials(folder.Write("a.conf", "[oauth2]\nScopes=openid email\n"));
  EXPECT_EQ(Client.ClientID(), "me");
  EXPECT_EQ(Client.Scopes(), "openid email");
  EXPECT_EQ(Client.TokenURL(), trevi::GoogleTokenURL);

  Client.LoadCredentials(
      folder.Write("a.JSON", R"({"installed":{"client_secret":"x"},"client_id":"ignored"})"));
  EXPECT_FALSE(Client.HasCredentials());
  EXPECT_EQ(Client.RedirectUri(), "urn:ietf:wg:oauth:2.0:oob");
  EXPECT_THROW(Client.LoadCredentials(folder.Write("b.json", "[]")), ETrevixClient);
}

}  // namespace
}  // namespace trevix
