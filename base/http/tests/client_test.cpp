/*
 * Drives SendHttpRequest against local test servers and judges it by the response, the text of the
 * error it throws and the requests that a server recorded. Redirects are staged by giving Serve a
 * status and a Location header in one string. The limits and rules under test travel in the
 * request or in the options beside it. Each test makes its own servers, so pages and recorded
 * requests do not carry over. One test runs the http_get program instead, and the last one calls
 * TUrl::TryParse alone.
 */
#include <kiv/http/client.h>

#include <gmock/gmock.h>

#include <chrono>
#include <tuple>

#include <kiv/core/text.h>
#include <kiv/http/url.h>
#include <kiv/socket/tcp.h>
#include <kiv/test/webserver.h>

namespace kiv {
namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testing::ThrowsMessage;

// Matches a callable that throws EHttpClientError with `text` anywhere in its message; an
// exception of another type does not match.
auto FailsWith(const char* text) { return ThrowsMessage<EHttpClientError>(HasSubstr(text)); }

TEST(HttpClient, SendsMethodHeadersAndBodyAndReturnsAnyStatus) {
  test::TWebServer server;
  const TWebResponse response = SendHttpRequest({"PATCH", server.Url("/absent"), {{"X-Note", "a"}}, "body"});
  // Nothing was served at /absent, and the 404 comes back as a value: a status of failure does not
  // throw.
  EXPECT_EQ(response.StatusCode, 404);
  EXPECT_EQ(response.Reason, "Not Found");
  EXPECT_THAT(server.Requests().at(0),
              AllOf(StartsWith("PATCH /absent "), HasSubstr("X-Note: a\r\n"), EndsWith("\nbody")));
}

TEST(HttpClient, ReachesOnlyTheWebAlsoThroughRedirects) {
  test::TWebServer server;
  server.Serve("/page", "text");
  server.Serve("/moved", "", "302 Found\r\nLocation: /page");
  server.Serve("/local", "", "302 Found\r\nLocation: file:///etc/passwd");
  // This page redirects to itself, so only a limit on the number of redirects ends the request.
  server.Serve("/loop", "", "302 Found\r\nLocation: /loop");

  EXPECT_EQ(SendHttpRequest({.Url = server.Url("/moved")}).Body, "text");
  // The scheme is refused both in the first URL and, in the next case, when it arrives through a
  // redirect.
  EXPECT_THAT([] { SendHttpRequest({.Url = "file:///etc/passwd"}); }, FailsWith("file"));
  EXPECT_THAT([&] { SendHttpRequest({.Url = server.Url("/local")}); }, FailsWith("file"));
  EXPECT_THAT([&] { SendHttpRequest({.Url = server.Url("/loop")}); }, FailsWith("redirects"));
}

TEST(HttpClient, RefusesWhatIsTooLargeSilentUntrustedOrInjected) {
  test::TWebServer server;
  server.Serve("/page", "four");
  // The body has 4 bytes, one more than the limit.
  EXPECT_THAT([&] { SendHttpRequest({.Url = server.Url("/page")}, {.MaxBodySize = 3}); },
              FailsWith("larger than 3"));
  EXPECT_THAT(
      [&] {
        // Sent as it stands, this value would end its line and add a second header, "C: d".
        SendHttpRequest({"GET", server.Url("/page"), {{"A", "b\r\nC: d"}}});
      },
      FailsWith("line break"));

  // Port 0 lets the system choose a free port, which Port() then reports. Nothing in the test
  // answers on it, so the idle limit has to end the request.
  const TTcpServer silent("127.0.0.1", 0);
  const std::string silentUrl = "http://127.0.0.1:" + std::to_string(silent.Port());
  EXPECT_THAT([&] { SendHttpRequest({.Url = silentUrl}, {.IdleTimeout = 1}); }, FailsWith("too slow"));

  const test::TUntrustedWebServer untrusted;
  EXPECT_THAT([&] { SendHttpRequest({.Url = untrusted.Url()}); }, FailsWith("certificate"));
}

TEST(HttpClient, EndsATransferThatDribblesAtItsDeadline) {
  const test::TDribblingWebServer server;
  const auto start = std::chrono::steady_clock::now();
  // The message must be that of the limit on the whole transfer, not the "too slow" of the idle
  // limit: data that keeps trickling in is never idle for long.
  EXPECT_THAT([&] { SendHttpRequest({.Url = server.Url()}, {.IdleTimeout = 1000, .Timeout = 1500}); },
              FailsWith("timed out"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Through the example, which only there trusts the server.
TEST(HttpClient, ARedirectNeverLeavesHttpsOnceItIsInUse) {
  test::TWebServer plain;
  const test::TTrustedWebServer secure;
  const auto redirect = [](const std::string& location) {
    // The secure server is given whole responses, status line included, while the plain one takes
    // a body and a status.
    return Concat("HTTP/1.0 302 Found\r\nLocation: ", location, "\r\nContent-Length: 0\r\n\r\n");
  };
  plain.Serve("/page", "in clear");
  plain.Serve("/up", "", "302 Found\r\nLocation: " + secure.Url("page"));
  plain.Serve("/up-and-down", "", "302 Found\r\nLocation: " + secure.Url("down"));
  plain.Serve("/up-and-down-tersely", "", "302 Found\r\nLocation: " + secure.Url("terse"));
  secure.Serve("page", "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
  secure.Serve("sideways", redirect("/page"));
  secure.Serve("down", redirect(plain.Url("/page")));
  // The scheme in capitals catches a comparison that minds case.
  secure.Serve("DOWN", redirect(kiv::ReplaceAll(plain.Url("/page"), "http:", "HTTP:")));
  // This status line has no reason phrase, and the redirect must be recognised all the same.
  secure.Serve("terse", Concat("HTTP/1.0 302\r\nLocation: ", plain.Url("/page"), "\r\n\r\n"));

  // Each case holds the first URL, the exit code of http_get and a text that its output or errors
  // must contain. The /up cases start in clear text, move to https and are then sent back, so the
  // rule has to follow the current hop and not the first URL.
  const std::tuple<std::string, int, const char*> cases[] = {
      {secure.Url("sideways"), 0, "secret"},
      {plain.Url("/up"), 0, "secret"},
      {secure.Url("down"), 1, "A redirect from https to another scheme is refused: http://127.0.0.1:"},
      {secure.Url("DOWN"), 1, "is refused: HTTP://"},
      {plain.Url("/up-and-down"), 1, "is refused: http://"},
      {plain.Url("/up-and-down-tersely"), 1, "is refused: http://"}};
  for (const auto& [url, code, text] : cases) {
    const test::TRunResult result = secure.RunTrusting({test::ProgramPath("http_get"), url});
    EXPECT_EQ(result.ExitCode, code) << url << "\n" << result.Errors;
    EXPECT_THAT(result.Output + result.Errors, HasSubstr(text)) << url;
  }
  // An error alone would not show that nothing was sent. The plain server does see the /up
  // requests, so only /page must be missing from its record.
  for (const std::string& request : plain.Requests()) EXPECT_THAT(request, Not(StartsWith("GET /page ")));
}

TEST(HttpClient, ClearTextCanBeKeptToThisMachine) {
  test::TWebServer server;
  server.Serve("/page", "text");
  server.Serve("/moved", "", "302 Found\r\nLocation: /page");
  server.Serve("/home", "",
               "302 Found\r\nLocation: " + ReplaceAll(server.Url("/page"), "127.0.0.1", "localhost"));
  server.Serve("/away", "", "302 Found\r\nLocation: http://192.0.2.1/page");
  // Without a scheme the target takes over http from the page that redirects, and must be refused
  // like the full URL.
  server.Serve("/away-tersely", "", "302 Found\r\nLocation: //192.0.2.1/page");
  const auto get = [&](std::string url) {
    return SendHttpRequest({.Url = std::move(url), .HttpOnlyToLoopback = true}).Body;
  };
  EXPECT_EQ(get(server.Url("/moved")), "text");
  EXPECT_EQ(get(server.Url("/home")), "text");
  EXPECT_THAT([&] { get("http://192.0.2.1/page"); },
              FailsWith("Clear-text http is refused for a host other"));
  // This host is a name that merely begins like a loopback address.
  EXPECT_THAT([&] { get("HTTP://127.0.0.1.example/"); }, FailsWith("refused"));
  EXPECT_THAT([&] { get(server.Url("/away")); }, FailsWith("A redirect: Clear-text http is refused"));
  EXPECT_THAT([&] { get(server.Url("/away-tersely")); }, FailsWith(": //192.0.2.1/page"));

  const std::pair<const char*, bool> hosts[] = {
      {"localhost", true},  {"LocalHost", true},    {"127.9.8.7", true},    {"[::1]", true},
      {"128.0.0.1", false}, {"127.0.0.1.x", false}, {"localhost.x", false}, {"", false}};
  for (const auto& [host, loopback] : hosts) EXPECT_EQ(IsLoopbackHost(host), loopback) << host;
}

// What is checked is the URL that is then requested, however the redirect spells it.
TEST(HttpClient, ARedirectIsCheckedAsItWillBeRequested) {
  test::TWebServer server;
  server.Serve("/page%20b", "spaced");
  // Each target holds a raw space or tab, combined with another spelling of the scheme, a port, a
  // query, a fragment or no scheme; the last also leaves its bracket open. If the check read one
  // differently from the request that follows, a foreign host could slip through.
  const char* const targets[] = {
      "http://evil.test/a b",   "HTTP://evil.test/a b", "http://evil.test:80/a b", "http://evil.test/a?b c",
      "http://evil.test/a#b c", "//evil.test/a b",      "http://evil.test/a\tb",   "http://[::1/a b"};
  for (const char* target : targets) {
    // All targets share the path /away, so each call has to replace the answer before it.
    server.Serve("/away", "", Concat("302 Found\r\nLocation: ", target));
    EXPECT_THAT([&] { SendHttpRequest({.Url = server.Url("/away"), .HttpOnlyToLoopback = true}); },
                FailsWith("refused"))
        << target;
  }
  // The raw space is requested as %20, which is why this finds the page served as /page%20b.
  server.Serve("/near", "", "302 Found\r\nLocation: /page b");
  EXPECT_EQ(SendHttpRequest({.Url = server.Url("/near"), .HttpOnlyToLoopback = true}).Body, "spaced");
  EXPECT_THAT([] { SendHttpRequest({.Url = "evil.test/a", .HttpOnlyToLoopback = true}); },
              FailsWith("A URL that cannot be read is refused"));
}

TEST(HttpClient, ARedirectToAnotherOriginLosesTheCredentials) {
  test::TWebServer server;
  server.Serve("/page", "text");
  server.Serve("/here", "", "302 Found\r\nLocation: /page");
  // The same server under another host name is already another origin.
  server.Serve("/there", "",
               "302 Found\r\nLocation: " + ReplaceAll(server.Url("/page"), "127.0.0.1", "localhost"));
  const TWebRequest request{.Headers = {{"Authorization", "Bearer k"}, {"Cookie", "c=1"}, {"X-Note", "a"}}};
  for (const char* path : {"/here", "/there"}) {
    TWebRequest sent = request;
    sent.Url = server.Url(path);
    EXPECT_EQ(SendHttpRequest(sent).Body, "text");
  }
  const std::vector<std::string> requests = server.Requests();
  // Each path causes two requests, its own and the one for /page, so indices 1 and 3 are those
  // sent after the redirects.
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_THAT(requests[1], AllOf(HasSubstr("Authorization: Bearer k"), HasSubstr("Cookie: c=1")));
  EXPECT_THAT(requests[3],
              AllOf(Not(HasSubstr("Authorization")), Not(HasSubstr("Cookie")), HasSubstr("X-Note: a")));
}

TEST(Url, NeedsAScheme) {
  TUrl url;
  EXPECT_FALSE(TUrl::TryParse("example.org/a", url));
  // A scheme unknown to libcurl is accepted. The host keeps its brackets and the path its escapes,
  // the query loses its "?", and the user and fragment have no field.
  ASSERT_TRUE(TUrl::TryParse("x-app://user@[::1]:81/a%20b?q=1#top", url));
  EXPECT_THAT(url, testing::FieldsAre("x-app", "[::1]", "81", "/a%20b", "q=1"));
}

}  // namespace
}  // namespace kiv
