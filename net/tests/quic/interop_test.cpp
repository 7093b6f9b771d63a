// Both roles against ngtcp2, whose programs speak HTTP/3.

#include <kiv/core/files.h>
#include <kivquic/endpoint.h>

#include "quic/fixtures.h"
#include "quic/http3.h"
#include "quic/ngtcp2.h"
#include "quic/support.h"

namespace kivquic {
namespace {

using kiv::test::TCommand;

// More than a window, so that it needs credit.
const std::string& Content() {
  // Built on the first call and then kept, so both ends and every comparison use the same bytes.
  static const std::string content = Noise(1'500'000);
  return content;
}

void Respond(TQuicStreamAdapter& stream) {
  WriteHttp3Status200(stream);
  WriteHttp3Frame(stream, Http3DataFrame, kiv::AsBytes(Content()));
  stream.Finish();
}

// The suite and the secret that the peer's packets are read with.
std::pair<TQuicCipherSuite, TBytes> ReadKeys(TQuicEndpointConnection& handle) {
  // The secret is copied out inside Access, so the result stays usable after a key update has
  // replaced the keys it came from.
  std::pair<TQuicCipherSuite, TBytes> result;
  handle.Access([&](TQuicConnection& connection) {
    const TQuicKeys& keys = *connection.GetSpace(qelApplication).ReadKeys;
    result = {keys.Suite(), QuicBytesOf(keys.Secret())};
  });
  return result;
}

struct TCase {
  TQuicCipherSuite Suite;
  const char* SuiteName;
  bool Retry;
};

// These names become the test name suffixes through PrintToStringParamName. They hold only
// letters, digits and underscores, as GoogleTest demands.
void PrintTo(const TCase& test, std::ostream* out) { *out << test.SuiteName; }

class QuicInterop : public testing::TestWithParam<TCase> {
 protected:
  static TQuicTLSConfig WithSuite(TQuicTLSConfig tls) {
    tls.CipherSuites = GetParam().SuiteName;
    return tls;
  }

  const kiv::test::TTempFolder Folder;
};

TEST_P(QuicInterop, AsClient) {
  // The file is named "f" because FetchHttp3 asks for the path /f, and the folder is what the
  // server serves.
  Folder.Write("f", Content());
  TCommand options{"--htdocs", Folder.Path()};
  if (GetParam().Retry) options.push_back("--validate-addr");
  const TPeerServer server(options);
  TQuicSessionCache cache;

  // The first round does a full handshake and fills the cache, which outlives both clients. The
  // second resumes from it, and only then is early data expected to be accepted.
  for (const bool resumed : {false, true}) {
    TQuicClient client(WithSuite(ClientTls()));
    client.SessionCache = &cache;
    TQuicEndpointConnection* connection = client.Connect("127.0.0.1", server.Port(), Patience, true);
    ASSERT_TRUE(connection);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of 1.5 million
    // bytes.
    EXPECT_TRUE(FetchHttp3(*connection) == Content());
    EXPECT_EQ(connection->EarlyDataAccepted(), resumed);

    // The secret is noted before the update. The second fetch then makes both sides send under new
    // keys, after which the read secret must differ from this one.
    const auto [suite, secret] = ReadKeys(*connection);
    EXPECT_EQ(suite, GetParam().Suite);
    connection->Access([](TQuicConnection& state) {
      EXPECT_EQ(state.RetryReceived(), GetParam().Retry);
      EXPECT_TRUE(state.InitiateKeyUpdate());
    });
    EXPECT_TRUE(FetchHttp3(*connection) == Content());
    EXPECT_NE(ReadKeys(*connection).second, secret);
  }
}

TEST_P(QuicInterop, AsServer) {
  TQuicServer server(WithSuite(ServerTls()));
  // Zero makes the server ask for a Retry from the first connection on, and -1 leaves it out.
  server.RetryThreshold = GetParam().Retry ? 0 : -1;
  server.Listen("127.0.0.1", 0);
  const std::string upload = Folder.Write("upload", Content());

  for (const bool resumed : {false, true}) {
    // The session and parameter files stay in the folder between the rounds, so the second client
    // can resume and send its upload as early data.
    TCommand options{"--data",         upload,
                     "--download",     Folder.Path(),
                     "--session-file", Folder.PathOf("session"),
                     "--tp-file",      Folder.PathOf("parameters")};
    kiv::test::TProcess client(PeerClientCommand(server.Port(), "/f", options));
    const auto connection = server.Accept(Patience);
    ASSERT_TRUE(connection) << client.Errors();
    const auto request = AcceptHttp3Request(*connection, Patience);
    EXPECT_TRUE(ReadHttp3Body(*request) == Content());
    EXPECT_EQ(request->IsEarlyData(), resumed);

    const auto [suite, secret] = ReadKeys(*connection);
    EXPECT_EQ(suite, GetParam().Suite);
    // The update starts before the response, so the large transfer runs under the new keys and
    // brings back packets from the client that are protected with its own new ones.
    connection->Access([](TQuicConnection& state) { EXPECT_TRUE(state.InitiateKeyUpdate()); });
    Respond(*request);
    // The client must have ended before its download is read, or the file could still be
    // incomplete.
    EXPECT_EQ(client.Wait(), 0) << client.Errors();
    EXPECT_TRUE(kiv::ReadFile(Folder.PathOf("f")) == Content());
    EXPECT_NE(ReadKeys(*connection).second, secret);
    // Empties the download, so that the second round cannot pass on the file that the first one
    // left.
    Folder.Write("f", "");
  }
}

INSTANTIATE_TEST_SUITE_P(, QuicInterop,
                         testing::Values(TCase{qcsAes128Gcm, "TLS_AES_128_GCM_SHA256", false},
                                         TCase{qcsAes256Gcm, "TLS_AES_256_GCM_SHA384", true},
                                         TCase{qcsChaCha20Poly1305, "TLS_CHACHA20_POLY1305_SHA256", false}),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace kivquic
