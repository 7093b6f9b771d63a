/*
 * Checks how a list of HTTP/2 header fields becomes a request, and how the server deals with real
 * clients over local sockets. The first tests call the validator and the request's constructors
 * directly. H2Clients serves one connection for each test on a thread of its own, which curl or
 * nghttp then talks to. The TH2Server tests run the accepting loop on another thread, which must
 * be told to stop before it can be joined.
 */
#include <kiv/net/kivhttp2request.h>
#include <kiv/net/kivhttp2server.h>

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/socket/tcp.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

using namespace std::string_literals;
using test::OutputOf;
using testing::HasSubstr;
using testing::Not;

TEST(H2Request, AMalformedHeaderListIsRefusedWithItsReason) {
  const THpackField method{":method", "GET"}, scheme{":scheme", "http"}, path{":path", "/"};
  // The messages tell what was wrong without repeating it raw: the line break in a name is escaped
  // as %0A, a bad value is named by its field alone, and of an authority with userinfo only "@h"
  // is shown. The validator has no exception for CONNECT, which fails here for want of a :scheme.
  const std::pair<THpackFieldList, const char*> cases[] = {
      {{{"Content-Type", ""}}, "uppercase field name (§8.2.1): Content-Type"},
      {{{"a\nb", ""}}, "invalid character in field (§8.2.1): a%0Ab"},
      {{{"a", "b\0"s}}, "invalid character in field (§8.2.1): a"},
      {{{"a", " b"}}, "white space around a field value (§8.2.1): a"},
      {{{"a", "b\t"}}, "white space around a field value (§8.2.1): a"},
      {{{":path", "/\r"}}, "invalid character in field (§8.2.1): :path"},
      {{{"upgrade", ""}}, "connection-specific header (§8.2.2): upgrade"},
      {{{"te", "gzip"}}, "TE must be \"trailers\" (§8.2.2): gzip"},
      {{{"te", "trailers"}, path}, "pseudo-header after regular header (§8.3.1): :path"},
      {{path, path}, "duplicate :path (§8.3.1)"},
      {{{":status", "200"}}, "unknown/undefined request pseudo-header (§8.3.1): :status"},
      {{{":method", "CONNECT"}, {":authority", "a"}}, "missing :scheme (§8.3.1)"},
      {{method, {":scheme", "ftp"}, path}, "bad :scheme (§8.3.1): ftp"},
      {{method, scheme, {":path", "a"}}, "malformed :path, not origin-form (§8.3.1): a"},
      {{method, scheme, {":path", "*"}}, "malformed :path, not origin-form (§8.3.1): *"},
      {{{":method", "OPTIONS"}, scheme, {":path", "*"}, {":authority", "u:secret@h"}},
       "malformed :authority, userinfo present (§8.3.1): @h"},
  };
  for (const auto& refused : cases) {
    EXPECT_THAT([&] { ValidateH2RequestHeaders(refused.first, 1); },
                testing::ThrowsMessage<EH2StreamError>(testing::StrEq(refused.second)));
  }
}

// Fields are checked a word at a time: a forbidden byte must be found at each place of a word, in the part
// word at the end, and in values long enough to be searched otherwise.
TEST(H2Request, AForbiddenByteIsFoundWhereverItStands) {
  const auto refusal = [](const THpackField& field) -> std::string {
    try {
      ValidateH2RequestHeaders({{":method", "GET"}, {":scheme", "http"}, {":path", "/"}, field}, 1);
      return "";
    } catch (const EH2StreamError& error) {
      // The first word of the message is enough to tell the refusals apart: "invalid" or
      // "uppercase". An accepted field gives an empty string.
      return std::string(error.what()).substr(0, std::string(error.what()).find(' '));
    }
  };
  // The sizes lie on and beside multiples of 8, 16 and 64, where a search by words passes from
  // full words to the remainder.
  for (const size_t size : {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 100}) {
    for (const size_t at : {size_t{0}, size / 2, size - 1}) {
      for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        std::string name(size, 'x');
        name[at] = c;
        // Compared as an int, since a plain char may be signed and bytes from 0x80 would then be
        // negative. Spaces, control characters, DEL and everything above it are forbidden in
        // names, as is a colon after the first place.
        const bool inName = byte > ' ' && byte < 0x7F && c != ':';
        const char* nameRefusal = !inName ? "invalid" : (c >= 'A' && c <= 'Z') ? "uppercase" : "";
        if (c != ':' || at != 0) {  // Else a pseudo-header.
          EXPECT_EQ(refusal({name, "v"}), nameRefusal) << "byte " << byte << " at " << at << " of " << size;
        }
        // The letters at both ends keep a space or tab from standing at the edge of the value,
        // where it would be refused for another reason. They shift the tested byte by one.
        std::string value = Concat("a", std::string(size, 'v'), "a");
        value[at + 1] = c;
        const bool inValue = c != '\0' && c != '\r' && c != '\n';
        EXPECT_EQ(refusal({"n", value}), inValue ? "" : "invalid")
            << "byte " << byte << " at " << at << " of " << size;
      }
    }
  }
}

// Repeats are joined where the name first stands, and the authority stands for a Host field, whether the
// request takes the list's texts or copies them.
TEST(H2Request, ARequestJoinsRepeatsAndTakesTheAuthorityAsHost) {
  const THpackFieldList headers{{":method", "GET"},
                                {":scheme", "https"},
                                {":authority", "example.org"},
                                {":path", "/a/b?c=1"},
                                {"cookie", "a=1"},
                                {"accept", "text/html"},
                                {"host", "elsewhere"},
                                {"cookie", "b=2"},
                                {"accept", "text/plain"},
                                {"x-long", std::string(40, 'l')}};
  // Cookies are joined with "; ", other repeats with ", ". The client's own host field is dropped,
  // and the one made from the authority comes last.
  const THttpFieldList expected{{"cookie", "a=1; b=2"},
                                {"accept", "text/html, text/plain"},
                                {"x-long", std::string(40, 'l')},
                                {"host", "example.org"}};
  for (const bool takes : {false, true}) {
    THpackFieldList list = headers;
    // The moved list is not looked at again; the loop makes a fresh copy for each round. The
    // 40-letter value outgrows the usual small-string buffer, so a move hands over its heap block
    // instead of copying letters.
    const TH2Request request = takes ? TH2Request(std::move(list), "body") : TH2Request(list, "body"s);
    EXPECT_EQ(THttpFieldList(request.Headers.begin(), request.Headers.end()), expected);
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.URL, "/a/b?c=1");
    EXPECT_EQ(request.PathInfo, "/a/b");
    EXPECT_EQ(FieldValue(request.CookieFields, "b"), "2");
    EXPECT_EQ(request.Content, "body");
  }
}

TEST(H2Request, AnUpgradedRequestKeepsWhatHttp2Allows) {
  TKivHTTPRequest original;
  original.Method = "PUT";
  original.URL = "/?q=1";
  original.Content = "body";
  // Connection, HTTP2-Settings and TE with a value other than "trailers" have no place in HTTP/2
  // and must be gone from the list. The two Accept fields end up joined.
  for (const char* name : {"Host", "Connection", "HTTP2-Settings", "TE", "Accept", "Accept"})
    original.Headers.Add(name, "x");
  TBytes body;
  const THpackFieldList list = H2HeadersFromHTTPRequest(original, body);
  // Throws, and so fails the test, if the conversion left anything that a real HTTP/2 request
  // could not have.
  ValidateH2RequestHeaders(list, 1);

  const TH2Request request(list, body);
  EXPECT_THAT(THttpFieldList(request.Headers.begin(), request.Headers.end()),
              testing::ElementsAre(THttpField{"accept", "x, x"}, THttpField{"host", "x"}));
  EXPECT_EQ(request.Method, "PUT");
  EXPECT_EQ(request.PathInfo, "");
  EXPECT_EQ(FieldValue(request.QueryFields, "q"), "1");
  EXPECT_EQ(request.Content, "body");
}

// A server for real clients. It answers with the path, two cookies and the content.
class H2Clients : public testing::Test, TKivCustomHTTPServer {
 protected:
  std::string Url() const { return Format("http://127.0.0.1:%d/p?q", FListener.Port()); }

 private:
  void HandleRequest(TKivHTTPRequest& request, TKivHTTPResponse& response) override {
    // HTTP/2 forbids this field, so the server has to drop it; clients may treat a response that
    // has it as malformed.
    response.Headers.Set("Connection", "close");
    // Twice the default frame size, so the header block cannot go out in one frame unless it is
    // compressed well.
    response.Headers.Set("Large", std::string(2 * H2DefaultFrameSize, 'x'));
    response.Cookie("c").Value = "3";
    response.ContentStream =
        std::make_shared<TStringStream>(Concat(request.PathInfo, FieldValue(request.CookieFields, "a"),
                                               FieldValue(request.CookieFields, "b"), request.Content));
    response.SendContent();
  }

  // The handler covers the whole function, so a client that drops its socket does not end the test
  // program through an exception that leaves the thread.
  void ServeOne() try {
    if (auto socket = FListener.Accept()) {
      TH2Connection connection(*socket);
      TH2Dispatcher(*this).Serve(connection);
    }
  } catch (const ESocketError&) {  // A client that has its answer need not close gently.
  }

  void SetUp() override {
    FThread = std::jthread([this] { ServeOne(); });
  }

  void TearDown() override {
    // Ends an Accept that still waits, for a test whose client never connected; otherwise the join
    // would hang.
    FListener.Stop();
    FThread.join();
  }

  // Port 0 lets the system choose a free port, which Url then reads back.
  TTcpServer FListener{"127.0.0.1", 0};
  std::jthread FThread;
};

std::string LargeBody() {
  // The text is made of its own growing length, beginning 0123456789101214, so a piece that is
  // lost, doubled or out of place changes the result.
  std::string body;
  while (body.size() <= 1 << 20) body += std::to_string(body.size());
  return body;
}

TEST_F(H2Clients, CurlMovesAMebibyteEachWay) {
  const std::string body = LargeBody();
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of a mebibyte.
  EXPECT_TRUE(
      OutputOf({"curl", "-sS", "--noproxy", "*", "--http2-prior-knowledge", "--data-binary", "@-", Url()},
               body) == "/p" + body);
}

TEST_F(H2Clients, NghttpMovesAMebibyteEachWayWithSplitCookiesAndSmallWindows) {
  const std::string body = LargeBody();
  const test::TTempFolder folder;
  // Windows of 2^12 = 4,096 bytes make the server stop for credit many times over, and a table
  // size of 0 forbids its encoder to refer to earlier fields. The cookies come as separate fields,
  // and the "12" in the answer shows that both were found.
  EXPECT_TRUE(OutputOf({"nghttp", "--window-bits=12", "--padding=99", "--header-table-size=0", "-H",
                        "cookie: a=1", "-H", "cookie: b=2", "-d", folder.Write("body", body), Url()}) ==
              "/p12" + body);
}

TEST_F(H2Clients, HeadGetsTheFieldsAlone) {
  // The length of "/p" is still told as 2, while an empty DATA frame with END_STREAM takes the
  // place of the body.
  const std::string log = OutputOf({"nghttp", "-v", "-H", ":method: HEAD", Url()});
  EXPECT_THAT(log, testing::AllOf(HasSubstr(":status: 200"), HasSubstr("content-length: 2"),
                                  HasSubstr("set-cookie: c=3"), HasSubstr("DATA frame <length=0, flags=0x01"),
                                  Not(HasSubstr("RST_STREAM"))));
}

// The test holds as many sockets as the server, which may be more than the system allows by default.
void AllowDescriptors(rlim_t needed) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // Raises the soft limit as far as the hard one allows and never lowers it: with 256 soft, 4,096
  // hard and 664 needed it becomes 664.
  limit.rlim_cur = std::max(limit.rlim_cur, std::min(needed, limit.rlim_max));
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// The port that the example tells, once it listens; 0 if it does not.
uint16_t PortOf(const test::TProcess& server) {
  uint16_t port = 0;
  const auto listensOn = [&] {
    const std::string output = server.Output();
    const size_t start = output.find("port ");
    return start != output.npos && TryParseInt(Trim(std::string_view(output).substr(start + 5)), port);
  };
  // Up to 500 tries at 10 ms, so about five seconds. The lambda stores the number in `port` as it
  // parses it, which is what the function returns.
  for (int tries = 0; tries < 500 && !listensOn(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return port;
}

TTcpStream Greet(uint16_t port) {
  TTcpStream client = TTcpStream::Connect("127.0.0.1", port);
  client.WriteText(H2ClientPreface);
  WriteSettingsFrame(client, {});
  return client;
}

TEST(H2ExampleServer, AClientThatGoesOnSendingStillGetsTheGoaway) {
  test::TProcess server({test::ProgramPath("http2_server"), "0"});
  const uint16_t port = PortOf(server);
  ASSERT_NE(port, 0) << server.Errors();
  TTcpStream client = Greet(port);
  // Makes a read fail instead of hanging if the GOAWAY never comes.
  client.IOTimeout = 5'000;
  TMemoryStream pings;
  // 680,000 bytes of pings, far more than the server reads before it gives up. Closing a TCP
  // socket with input unread can send a reset, which may discard the GOAWAY before the client has
  // read it, so the server has to deal with the rest of the input first.
  for (int ping = 0; ping < 40'000; ++ping) WritePingFrame(pings, TBytes(8));
  client.WriteBuffer(pings.Bytes());

  TH2ErrorCode code = H2_NO_ERROR;
  // An empty header has type 0, DATA, so the loop starts. Other frames, such as SETTINGS and
  // answers to pings, are read over.
  for (TH2FrameHeader header{}; header.FrameType != H2_FRAME_GOAWAY;) {
    header = ReadFrameHeader(client);
    const TBytes payload = client.ReadBytes(header.Length);
    if (header.FrameType == H2_FRAME_GOAWAY) code = TH2ErrorCode{LoadBE<uint32_t>(payload.data() + 4)};
  }
  EXPECT_EQ(code, H2_ENHANCE_YOUR_CALM);
}

TEST(H2Server, ServesAClientBesideHeldSocketsAndClosesThoseBeyondItsCap) {
  constexpr size_t MaxConnections = 300;
  // Client and server sockets are in the same process, hence two descriptors for each connection
  // and some to spare.
  AllowDescriptors(2 * MaxConnections + 64);
  TKivCustomHTTPServer handler;
  // Two threads for all: held sockets take none of them.
  TH2Server server("127.0.0.1", 0, handler, {.MaxConnections = MaxConnections, .Threads = 2});
  std::jthread accepting([&server] { server.Run(); });
  const uint16_t port = server.Port();

  const auto connect = [port] { return TTcpStream::Connect("127.0.0.1", port); };
  const auto greet = [port] { return Greet(port); };
  // Greeted and served, as against closed before or after the greeting. The client stays open in `client`.
  const auto isServed = [port](std::optional<TTcpStream>& client, int patience) {
    try {
      // The greeting may itself fail if the server closes first, which is why it stands within the
      // try. The caller's optional keeps the socket open after the return, so that it goes on
      // taking its place.
      client = Greet(port);
      client->IOTimeout = patience;
      return ReadFrameHeader(*client).FrameType == H2_FRAME_SETTINGS;
    } catch (const EStreamError&) {
      return false;
    }
  };
  std::vector<TTcpStream> held;  // Silent, and greeting alone.
  // The loop stops one short: 299 sockets, and `client` below is the 300th and last that fits.
  for (size_t count = 1; count < MaxConnections; ++count) held.push_back(count % 2 ? connect() : greet());
  std::optional<TTcpStream> client;
  EXPECT_TRUE(isServed(client, 10'000));  // Generous, for the builds with sanitizers.
  std::optional<TTcpStream> beyond;
  EXPECT_FALSE(isServed(beyond, 5'000));

  // The server frees the socket's place once it sees it closed, which a loaded machine may be slow to do.
  held.pop_back();
  bool servedOnceASocketIsFree = false;
  for (int tries = 0; tries < 100 && !servedOnceASocketIsFree; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Local to the loop, so a socket that was turned away is closed before the next try.
    std::optional<TTcpStream> next;
    servedOnceASocketIsFree = isServed(next, 5'000);
  }
  EXPECT_TRUE(servedOnceASocketIsFree);
  // Run returns once the server is stopped. The jthread joins as it goes out of scope, before the
  // server it refers to is destroyed, and would otherwise wait for ever.
  server.Stop();
}

TEST(H2Server, ConnectionsThatShareAThreadKeepTheirBytesApart) {
  TKivCustomHTTPServer handler;
  handler.OnRequest = [](TKivHTTPRequest& request, TKivHTTPResponse& response) {
    response.Content = request.Content;
  };
  TH2Server server("127.0.0.1", 0, handler, {.Threads = 1});
  std::jthread accepting([&server] { server.Run(); });
  const test::TTempFolder folder;
  // Uploads on many connections at once: a byte of one in another's stream breaks its framing.
  const std::string log =
      OutputOf({"h2load", "-n", "200", "-c", "20", "-m", "4", "-d", folder.Write("body", LargeBody()),
                Format("http://127.0.0.1:%d/", server.Port())});
  EXPECT_THAT(log, HasSubstr("200 succeeded, 0 failed"));
  server.Stop();
}

TEST(H2Server, AHandlerMayAnswerFromACatchBlockWhileOthersOfItsThreadDoTheSame) {
  std::atomic<int> next = 0, confused = 0;
  TKivCustomHTTPServer handler;
  handler.OnRequest = [&](TKivHTTPRequest&, TKivHTTPResponse& response) {
    // A label of its own for each request, by which a handler can tell its exception from that of
    // another.
    const std::string mine = std::to_string(next++);
    try {
      throw std::runtime_error(mine);
    } catch (const std::exception&) {
      // Many writes: the send lets the other connections of the thread run, and their handlers come here.
      response.Content = std::string(8 << 20, 'x');
      // Eight mebibytes exceed the client's window, so the send has to wait in the middle of the
      // catch block. C++ runtimes keep the exceptions being handled for each thread, so a server
      // that switches between connections must keep them apart; otherwise the bare throw below
      // would rethrow another handler's.
      response.SendContent();
      try {
        throw;
      } catch (const std::exception& again) {
        if (again.what() != mine) ++confused;
      }
    }
  };
  TH2Server server("127.0.0.1", 0, handler, {.Threads = 1});
  std::jthread accepting([&server] { server.Run(); });
  const std::string log =
      OutputOf({"h2load", "-n", "40", "-c", "4", Format("http://127.0.0.1:%d/", server.Port())});
  EXPECT_THAT(log, HasSubstr("40 succeeded, 0 failed"));
  EXPECT_EQ(confused, 0);
  server.Stop();
}

TEST(H2Server, AConnectionThatGetsNoStackIsClosedAndTheServerGoesOn) {
  TKivCustomHTTPServer handler;
  // More than any address space.
  TH2Server server("127.0.0.1", 0, handler,
                   {.MaxConnections = 2, .Threads = 1, .StackSize = size_t{1} << 62});
  std::jthread accepting([&server] { server.Run(); });
  // One client more than MaxConnections. A read of 0 bytes means that the server closed the socket
  // in an orderly way.
  for (int count = 0; count < 3; ++count) {
    TTcpStream client = TTcpStream::Connect("127.0.0.1", server.Port());
    client.IOTimeout = 5'000;
    uint8_t byte = 0;
    EXPECT_EQ(client.Read({&byte, 1}), 0U);
  }
  // The socket is closed before its place is given back.
  for (int tries = 0; server.ConnectionCount() != 0 && tries < 200; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server.ConnectionCount(), 0U);
  server.Stop();
}

TEST(H2Server, EndsWithAGoawayToThoseThatWait) {
  TKivCustomHTTPServer handler;
  // Held in an optional so that the server can be destroyed before the client reads: the GOAWAY
  // must have been sent by then.
  std::optional<TH2Server> server(std::in_place, "127.0.0.1", 0, handler, TH2ServerOptions{.Threads = 1});
  std::jthread accepting([&server] { server->Run(); });
  TTcpStream client = Greet(server->Port());
  client.IOTimeout = 5'000;
  client.ReadBytes(ReadFrameHeader(client).Length);  // The server's SETTINGS: it waits for a frame now.
  server->Stop();
  // Run must have returned before the reset, since the thread still uses the server until then.
  accepting.join();
  server.reset();
  TH2FrameHeader header{};
  // If the connection ended without a GOAWAY, a read here would throw and fail the test.
  while (header.FrameType != H2_FRAME_GOAWAY) {
    header = ReadFrameHeader(client);
    client.ReadBytes(header.Length);
  }
}

}  // namespace
}  // namespace kiv
