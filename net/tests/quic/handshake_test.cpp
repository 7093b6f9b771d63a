/*
 * Sets up connections between a simulated client and server and checks what decides the outcome:
 * TLS settings, certificates, protocol names, transport parameters and early data. Settings are
 * changed before Connect or Start, while loss and delay are changed during a run to place packets
 * in time. The outcome is mostly read from Closure, which gives the error code in hexadecimal, a
 * space and the reason, so "0 " means no error. A ticket for early data comes from ObtainTicket,
 * and settings changed after that call apply only to the later connection.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <kiv/core/files.h>

#include "quic/simulation.h"

namespace kivquic {
namespace {

// Gives the simulation the ticket of an earlier connection with the same settings.
void ObtainTicket(TSimulation& sim) {
  TSimulation earlier;
  earlier.Client.Tls = sim.Client.Tls;
  earlier.Server.Params = sim.Server.Params;
  ASSERT_TRUE(earlier.Connect());
  // The context goes along with the ticket because OpenSSL by default keeps the keys that protect
  // tickets there, and a server with other keys could not open this one.
  sim.Client.Ticket = earlier.Client.Ticket;
  sim.Server.Context = earlier.Server.Context;
}

// From memory, and more than a server may send before it has validated the client's address.
void UseLongChain(TQuicTLSConfig& tls) {
  for (int i = 0; i < 12; ++i)
    kiv::Append(tls.CertificatePem, kiv::AsBytes(kiv::ReadFile(tls.CertificateFile)));
  // Both files must be read before the next line replaces their names. The absent path then proves
  // that the PEM data is used, since loading from it would fail.
  tls.PrivateKeyPem = kiv::ToBytes(kiv::ReadFile(tls.PrivateKeyFile));
  tls.CertificateFile = tls.PrivateKeyFile = "/absent";
}

TEST(QuicTls, SettingsThatCannotWorkFailAtOnce) {
  // The first member goes to the context as its first argument, and the one true case gives a
  // certificate without its key. The ALPN case lacks a ServerName too, so it also pins the order
  // of the checks: names are measured first, and 256 bytes is one more than a length byte can
  // express.
  const std::tuple<bool, TQuicTLSConfig, const char*> cases[] = {
      {false, {}, "VerifyPeer needs a ServerName"},
      {false, {.ServerName = "a", .CAFile = "/absent"}, "Cannot load the CA certificates"},
      {false, {.VerifyPeer = false, .CipherSuites = "ECDHE-RSA-AES128-GCM-SHA256"}, "Invalid cipher suites"},
      {false, {.Alpn = {std::string(256, 'a')}}, "An ALPN name must have 1 to 255 bytes"},
      {true, {.CertificateFile = ServerTls().CertificateFile}, "Cannot load certificate or private key"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(MessageOf<EQuicOpenSSL>([&] { TQuicOpenSSLContext(get<0>(test), get<1>(test)); }),
              get<2>(test));
  }
}

TEST(QuicTls, TheClientVerifiesTheServerAndBothAgreeOnAProtocol) {
  const kiv::test::TCertificates strangers;
  const std::pair<std::function<void(TQuicTLSConfig&)>, const char*> cases[] = {
      {[](auto& tls) { tls.ServerName = "127.0.0.1"; }, "0 "},
      {[](auto& tls) { tls = {.Alpn = tls.Alpn, .VerifyPeer = false}; }, "0 "},
      {[](auto& tls) { tls.ServerName = "elsewhere"; }, "12a TLS alert 42"},
      {[](auto& tls) { tls.ServerName = "127.0.0.2"; }, "12a TLS alert 42"},
      {[&](auto& tls) { tls.CAFile = strangers.AuthorityFile(); }, "130 TLS alert 48"},
      {[](auto& tls) { tls.Alpn = {"other"}; }, "178 TLS alert 120"},
  };
  for (const auto& [change, closure] : cases) {
    TSimulation sim;
    change(sim.Client.Tls);
    EXPECT_EQ(sim.Connect(), closure == std::string("0 "));
    EXPECT_EQ(sim.Client.Closure(), closure);
    // The same text on the server shows that the close reached the other side, whichever side
    // found the problem.
    EXPECT_EQ(sim.Server.Closure(), closure);
  }
}

TEST(QuicTls, ALongChainFromMemoryWaitsForTheAddressToBeValidated) {
  TSimulation sim;
  UseLongChain(sim.Server.Tls);
  // The two lists are in opposite order, so agreeing on "best" shows that the server's preference
  // decides.
  sim.Server.Tls.Alpn = {"best", "h3"};
  sim.Client.Tls.Alpn = {"h3", "best"};

  ASSERT_TRUE(sim.Connect());
  // Before validation a server may send three times what it received. This bound is what two full
  // datagrams from the client would allow, so a larger total means that the server had to wait and
  // then went on.
  EXPECT_GT(sim.Server.BytesSent, 3 * 2 * QuicDatagramSize);
  EXPECT_EQ(sim.Client->Alpn(), "best");
}

TEST(QuicTls, TheKeyLogIsPrivateAndAppendedTo) {
  const kiv::test::TTempFolder folder;
  const std::string path = folder.PathOf("keys");
  // Two connections write to one path. Had the second truncated the file, the pattern below would
  // find the secret's line only once.
  for (int i = 0; i < 2; ++i) {
    TSimulation sim;
    sim.Client.Tls.KeyLogFile = path;
    ASSERT_TRUE(sim.Connect());
  }
  EXPECT_THAT(kiv::ReadFile(path),
              testing::ContainsRegex("\nCLIENT_TRAFFIC_SECRET_0 .*\nCLIENT_TRAFFIC_SECRET_0 "));
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(QuicHandshake, TheTransportParametersMustConfirmTheConnectionIds) {
  // The change is made to the parameters that the client received. An empty Retry ID still counts
  // as present, which is wrong when no Retry took place.
  const std::pair<std::function<void(std::optional<TQuicTransportParams>&)>, const char*> cases[] = {
      {[](auto& params) { params.reset(); }, "16d Missing transport parameters"},
      {[](auto& params) { params->InitialScid.reset(); }, "8 Invalid initial_source_connection_id"},
      {[](auto& params) { params->RetryScid = TBytes(); }, "8 Invalid retry_source_connection_id"},
      {[](auto& params) { params->OriginalDcid->at(0) ^= 1; },
       "8 Invalid original_destination_connection_id"},
  };
  for (const auto& [change, closure] : cases) {
    TSimulation sim;
    sim.Client.ChangePeerParams = change;
    EXPECT_FALSE(sim.Connect());
    EXPECT_EQ(sim.Client.Closure(), closure);
  }
}

TEST(QuicEarlyData, ArrivesBeforeTheHandshakeEndsAndGrowsIntoLargerWindows) {
  TSimulation sim;
  sim.Server.Params.InitialMaxStreamDataBidiRemote = 3000;
  ObtainTicket(sim);
  // The client remembers 3000 from the ticket and may send no more than that early. The remaining
  // 17,000 of its 20,000 bytes must wait for the new limit of 30,000, which the handshake brings.
  sim.Server.Params.InitialMaxStreamDataBidiRemote = 30'000;
  sim.Start();
  ASSERT_TRUE(sim.Client->CanSendEarly());
  const std::string text = Noise(20'000);
  const uint64_t id = sim.Client.Send(text);

  sim.RunUntil([&] { return sim.Server.Received[id].size() == 3000; });
  EXPECT_FALSE(sim.Server->HandshakeComplete());
  sim.RunFor(Seconds);
  EXPECT_TRUE(sim.Client->EarlyAccepted());
  EXPECT_TRUE(sim.Server.Early.contains(id));
  EXPECT_TRUE(sim.Server.Received[id] == text);
}

TEST(QuicEarlyData, WaitsForAClientHelloThatItOvertook) {
  TSimulation sim;
  ObtainTicket(sim);
  sim.Start();
  sim.RunFor(Ms);
  // The ClientHello is already under way with the old delay, so what is sent from now on overtakes
  // it.
  sim.Delay = 0;
  const uint64_t id = sim.Client.Send("ahead");
  sim.RunUntil([&] { return sim.Server.Finished.contains(id); });
  EXPECT_TRUE(sim.Server.Early.contains(id));
}

TEST(QuicEarlyData, WhenRejectedItIsDeliveredOnceWithinTheSmallerLimits) {
  TSimulation sim;
  ObtainTicket(sim);
  // These limits are lower than those the ticket was issued under, so the server has to reject the
  // early data. The client then has to send 4 streams of 2000 bytes through an opening of 2
  // streams, 1000 bytes each and 1500 in total.
  sim.Server.Params.InitialMaxData = 1500;
  sim.Server.Params.InitialMaxStreamDataBidiRemote = 1000;
  sim.Server.Params.InitialMaxStreamsBidi = 2;
  sim.Start();
  std::map<uint64_t, std::string> sent;
  for (unsigned i = 1; i <= 4; ++i) sent[sim.Client.Send(Noise(2000, i))] = Noise(2000, i);

  EXPECT_TRUE(sim.RunUntil([&] {
    // A stream ends only when both directions have, so the server finishes its side to make room
    // for the streams that still wait. This runs at each check of the condition.
    for (const uint64_t id : sim.Server.Finished) sim.Server->WriteStream(id, {}, true);
    return sim.Client.Finished.size() == sent.size();
  })) << sim.Client.Closure();
  EXPECT_FALSE(sim.Client->EarlyAccepted());
  EXPECT_TRUE(sim.Server.Early.empty());
  // Bytes delivered twice or to the wrong stream would show here, as each stream has its own seed.
  EXPECT_TRUE(sim.Server.Received == sent);
}

TEST(QuicEarlyData, DoesNotHoldUpTheHandshakeWhenItFillsTheWindow) {
  TSimulation sim;
  ObtainTicket(sim);
  sim.Start();
  sim.RunFor(Ms);
  sim.LossPercent = 100;
  sim.Client.Send(Noise(50'000));
  sim.RunFor(Ms);
  sim.LossPercent = 0;
  // Three trips are just enough: ClientHello, the server's flight, the client's Finished. The lost
  // early data fills the congestion window, and there is no time to wait until it is declared
  // lost.
  sim.RunFor(3 * sim.Delay);
  EXPECT_TRUE(sim.Server->HandshakeComplete());
}

TEST(QuicEarlyData, DoesNotKeepTheClientFromProbingAServerThatMayNotSend) {
  TSimulation sim;
  ObtainTicket(sim);
  // The earlier context was made with the short chain, so it has to go for the long one to be
  // used.
  sim.Server.Context.reset();
  UseLongChain(sim.Server.Tls);
  sim.Start();
  sim.RunFor(15 * Ms);  // The server has sent all that it may.

  sim.LossPercent = 100;
  const uint64_t id = sim.Client.Send(Noise(50'000));
  // The early data is lost while the server waits for more bytes from the client. Only a probe
  // sent in spite of the full window can get both moving again.
  sim.RunFor(100 * Ms);
  sim.LossPercent = 0;
  EXPECT_TRUE(sim.RunUntil([&] { return sim.Server.Finished.contains(id); }));
}

TEST(QuicEarlyData, ADamagedTicketLeavesAFullHandshake) {
  for (const char* ticket : {"ff", "01 00 00"}) {
    TSimulation sim;
    sim.Client.Ticket = Hex(ticket);
    EXPECT_TRUE(sim.Connect());
  }
}

TEST(QuicEarlyData, ATicketFromAnUnverifiedServerDoesNotReplaceVerification) {
  TSimulation sim;
  sim.Client.Tls.VerifyPeer = false;
  ObtainTicket(sim);
  // The ticket was obtained without verification. A resumed handshake carries no certificate, so
  // accepting the ticket now would skip the check that these settings demand.
  sim.Client.Tls.VerifyPeer = true;
  sim.Client.Tls.CAFile.clear();
  EXPECT_FALSE(sim.Connect());
  EXPECT_EQ(sim.Client.Closure(), "130 TLS alert 48");
}

}  // namespace
}  // namespace kivquic
