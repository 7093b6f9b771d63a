/*
 * Runs TQuicServer and TQuicClient over real sockets on the loopback address, with real time and
 * threads, and tests blocking calls, lifetimes, limits and hostile peers. The QuicEndpoint fixture
 * provides one connection seen from both ends, Outgoing and Incoming. Peers that break the rules
 * are made from the client of a TSimulation, whose datagrams are sent through a plain TQuicSocket.
 * Further tests check retry tokens and batched sending by themselves, and run the echo program as
 * a separate process. Since the endpoints work in the background, waits are bounded by Patience.
 */
#include <future>
#include <thread>

#include <kiv/core/text.h>
#include <kiv/core/ticks.h>
#include <kiv/test/process.h>

#include "quic/endpoint/retrytokens.h"
#include "quic/endpoint/socket.h"
#include "quic/simulation.h"

namespace kivquic {
namespace {

constexpr size_t MiB = 1024 * 1024;

// Polls for what gives no signal.
bool Eventually(const std::function<bool()>& done) {
  // The condition is tested before the first pause and again after each one, so a state already
  // reached costs no time.
  for (const int64_t end = kiv::TickMilliseconds() + Patience; !done();
       std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
    if (kiv::TickMilliseconds() > end) return false;
  }
  return true;
}

// Gives an empty result when nothing comes in time. Just the first datagram of a batch is kept, as
// a copy; others received with it are dropped.
TBytes ReceiveOne(TQuicSocket& socket) {
  TQuicAddress sender;
  const auto datagrams =
      socket.WaitReadable(Patience) ? socket.Receive(sender) : std::span<const TByteSpan>();
  return datagrams.empty() ? TBytes() : QuicBytesOf(datagrams[0]);
}

// A client that runs over a socket of its own, and sends what it likes once connected.
class TRawClient {
 public:
  // Performs the handshake by hand, on the caller's thread. Running out of time raises no error
  // here: a test notices it when the server has no connection to accept.
  explicit TRawClient(uint16_t port) : FServer("127.0.0.1", port) {
    // The simulation merely supplies a configured client connection. Its network is not run; the
    // datagrams go through Socket and the time is the real one.
    FSim.Start();
    TQuicConnection& connection = *FSim.Client.Conn;
    for (const int64_t end = kiv::TickMilliseconds() + Patience;
         connection.State() == qcsHandshake && kiv::TickMilliseconds() < end;) {
      Flush();
      TQuicAddress sender;
      // The wait is short so that the timers below get their turn even if nothing arrives.
      for (const TByteSpan datagram :
           Socket.WaitReadable(10) ? Socket.Receive(sender) : std::span<const TByteSpan>())
        connection.ReceiveDatagram(datagram, Now());
      if (connection.NextTimeout() <= Now()) connection.HandleTimeout(Now());
    }
    // The client's last handshake datagrams may still be pending when the state changes, and the
    // server needs them to finish as well.
    Flush();
  }

  // The payload is made of ready frames and does not go through the connection's streams, so a
  // test can send gaps and amounts that WriteStream would not produce.
  void Send(TByteSpan payload) { Socket.SendDatagram(FServer, Forge(*FSim.Client.Conn, payload)); }

  // Port 0 lets the system choose a free one. Tests read the port to tell which server connection
  // belongs to which client.
  TQuicSocket Socket{TQuicAddress("127.0.0.1", 0)};

 private:
  static uint64_t Now() { return static_cast<uint64_t>(kiv::TickMicroseconds()); }

  void Flush() {
    for (TBytes datagram; FSim.Client->NextDatagram(Now(), datagram);) Socket.SendDatagram(FServer, datagram);
  }

  const TQuicAddress FServer;
  TSimulation FSim;
};

class QuicEndpoint : public testing::Test {
 protected:
  // Listens unless the test has done so already, which a port other than 0 shows. An ASSERT leaves
  // just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  void Connect(const char* host = "127.0.0.1") {
    if (Server->Port() == 0) Server->Listen(host, 0);
    Outgoing = Client->Connect(host, Server->Port(), Patience);
    ASSERT_TRUE(Outgoing);
    Incoming = Server->Accept(Patience);
    ASSERT_TRUE(Incoming);
  }

  // Sends the datagrams and answers whether the server ignored them, which the answer to a last one shows.
  bool IsIgnored(TQuicSocket& socket, const std::vector<TBytes>& datagrams) {
    // A server answers a version it does not know with a Version Negotiation packet, in which the
    // two ids, aa and bb, change places. It is padded to full size because shorter datagrams are
    // ignored.
    TBytes unknownVersion = Hex("c0 0a0a0a0a 01 aa 01 bb");
    unknownVersion.resize(QuicDatagramSize);
    const TQuicAddress address("127.0.0.1", Server->Port());
    for (const TBytes& datagram : datagrams) socket.SendDatagram(address, datagram);
    socket.SendDatagram(address, unknownVersion);
    // If this answer is the first thing to arrive, the datagrams sent before it brought none.
    return ReceiveOne(socket) == Hex("c0 00000000 01 bb 01 aa 00000001");
  }

  // Both are optional so that a test can destroy them early or replace them with other parameters
  // before it connects.
  std::optional<TQuicServer> Server{ServerTls()};
  std::optional<TQuicClient> Client{ClientTls()};
  // Belongs to Client and must not be used once that is gone. Incoming, in contrast, is owned by
  // the test and may outlive Server.
  TQuicEndpointConnection* Outgoing = nullptr;
  std::unique_ptr<TQuicEndpointConnection> Incoming;
};

TEST_F(QuicEndpoint, EchoesOnSeveralThreadsAtOnceOverIpv6) {
  ASSERT_NO_FATAL_FAILURE(Connect("::1"));
  const std::string text = Noise(2 * MiB);
  std::vector<std::jthread> threads;
  for (int i = 0; i < 3; ++i) {
    // Shared because one thread writes to the stream while another reads from it. Writing all 2
    // MiB before reading could block both sides, as the echo would fill the windows.
    const std::shared_ptr<TQuicStreamAdapter> stream = Outgoing->OpenStream();
    threads.emplace_back([&, stream] {
      stream->WriteText(text);
      stream->Finish();
    });
    threads.emplace_back([&, stream] { EXPECT_TRUE(stream->ReadToEnd() == text); });
    threads.emplace_back([&] {
      // Each of the three echo threads takes whichever stream comes next; which one it gets makes
      // no difference.
      const auto echo = Incoming->AcceptStream(Patience);
      TBytes buffer(50'000);
      while (const size_t count = echo->Read(buffer)) echo->Write(TByteSpan(buffer).first(count));
      echo->Finish();
    });
  }
}

TEST_F(QuicEndpoint, AResetStaysAReset) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Outgoing->OpenStream(false)->Reset(7);
  const auto stream = Incoming->AcceptStream(Patience);
  // The second read must report the reset again, and not mistake it for the end of the data.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(MessageOf<EQuicStreamError>([&] { stream->ReadToEnd(); }),
              "Stream reset by the peer with error 7");
  }
}

TEST_F(QuicEndpoint, BlockingCallsTimeOut) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  // Waiting for a connection, a stream or the closure reports a timeout by its result, while
  // reading and writing on a stream throw.
  EXPECT_FALSE(Server->Accept(1));
  EXPECT_FALSE(Incoming->AcceptStream(1));
  EXPECT_FALSE(Incoming->WaitClosed(1));
  const auto stream = Outgoing->OpenStream();
  stream->Timeout = 10;
  EXPECT_EQ(MessageOf<EQuicStreamError>([&] { stream->ReadToEnd(); }), "Read timeout");
  // Nobody reads at the other end, so 3 MiB cannot all be taken and the write has to wait.
  EXPECT_EQ(MessageOf<EQuicStreamError>([&] { stream->Write(TBytes(3 * MiB)); }), "Write timeout");
}

TEST_F(QuicEndpoint, HandlesAndStreamsOutliveTheirEndpoint) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  const auto outgoing = Outgoing->OpenStream();
  outgoing->WriteText("a");
  const auto incoming = Incoming->AcceptStream(Patience);
  // The read may start before the server is destroyed or, as std::async allows, not until get().
  // The message must be the same either way.
  auto blocked = std::async([&] { return MessageOf<EQuicStreamError>([&] { incoming->ReadToEnd(); }); });

  Server.reset();
  EXPECT_EQ(blocked.get(), "Connection closed");
  // The handle outlives the server but opens no more streams.
  EXPECT_FALSE(Incoming->OpenStream());
  // Now the handle is gone too, and the stream alone must still fail in an orderly way.
  Incoming.reset();
  EXPECT_EQ(MessageOf<EQuicStreamError>([&] { incoming->WriteText("b"); }), "Cannot write to the stream");

  // Returns null once the closure has arrived, well before Patience is over, so the check that
  // follows does not come too early.
  EXPECT_FALSE(Outgoing->AcceptStream(Patience));
  Outgoing->Access([](TQuicConnection& connection) { EXPECT_TRUE(connection.ClosedByPeer()); });
  // From here Outgoing points to nothing; the stream taken from it remains usable.
  Client.reset();
  EXPECT_EQ(MessageOf<EQuicStreamError>([&] { outgoing->ReadToEnd(); }), "Connection closed");
}

// Nothing arrives after the handshake: only the timers can end the connection, at both ends.
TEST_F(QuicEndpoint, SilentConnectionsEndAtTheirIdleTimeout) {
  TQuicTransportParams params = QuicDefaultEndpointParams();
  // In milliseconds, and announced by the client alone. The server must keep to it too, as the
  // shorter of the two values holds.
  params.MaxIdleTimeout = 300;
  Client.emplace(ClientTls(), params);
  ASSERT_NO_FATAL_FAILURE(Connect());
  const int64_t start = kiv::TickMilliseconds();
  EXPECT_TRUE(Outgoing->WaitClosed(Patience));
  EXPECT_TRUE(Incoming->WaitClosed(Patience));
  EXPECT_LT(kiv::TickMilliseconds() - start, 5000);
  // An idle timeout ends each side by itself, without a closing packet from the peer.
  Outgoing->Access([](TQuicConnection& connection) { EXPECT_FALSE(connection.ClosedByPeer()); });
}

TEST_F(QuicEndpoint, AConnectionThatClosesUnacceptedDisappears) {
  Server->Listen("127.0.0.1", 0);
  Outgoing = Client->Connect("127.0.0.1", Server->Port(), Patience);
  ASSERT_TRUE(Outgoing);
  Outgoing->Close();
  EXPECT_TRUE(Outgoing->WaitClosed(Patience));
  EXPECT_TRUE(Eventually([&] { return Server->ConnectionCount() == 0; }));
  // The closed connection must also have left the queue, or Accept would hand out a dead one.
  EXPECT_FALSE(Server->Accept(0));
}

TEST_F(QuicEndpoint, ATicketKeptByTheApplicationBringsEarlyData) {
  std::promise<TBytes> stored;
  std::once_flag once;
  TQuicSessionCache first;
  first.OnStore = [&](TQuicSessionCache&, const std::string& key, TBytes& ticket) {
    EXPECT_EQ(key, "localhost|127.0.0.1|" + std::to_string(Server->Port()));
    EXPECT_EQ(Client->ConnectionCount(), 1u);  // Takes the lock that is held.
    // A server may send several tickets, but a promise can be fulfilled just once.
    std::call_once(once, [&] { stored.set_value(ticket); });
  };
  Client->SessionCache = &first;
  ASSERT_NO_FATAL_FAILURE(Connect());
  TQuicSessionCache second;
  // The capture is evaluated here, so this line waits until a ticket has been stored. Closing the
  // first connection before that could lose it.
  second.OnLoad = [kept = stored.get_future().get()](auto&, auto&, TBytes& ticket) { ticket = kept; };
  Outgoing->Close();

  TQuicClient resuming(ClientTls());
  resuming.SessionCache = &second;
  Outgoing = resuming.Connect("127.0.0.1", Server->Port(), Patience, true);
  // With early data, Connect may return before the handshake is complete, and whether the server
  // accepted the data is known only afterwards.
  ASSERT_TRUE(Outgoing && Outgoing->WaitHandshake(Patience));
  EXPECT_TRUE(Outgoing->EarlyDataAccepted());
}

TEST_F(QuicEndpoint, NamesAndBusyPortsAreErrors) {
  EXPECT_EQ(ErrorOf([&] { Server->Listen("localhost", 0); }),
            "1 \"localhost\" is not an IPv4 or IPv6 address");
  EXPECT_THROW(Client->Connect("", 1, Patience), EQuicError);
  const TQuicSocket other(TQuicAddress("127.0.0.1", 0));
  EXPECT_THROW(Server->Listen("127.0.0.1", other.Port()), EQuicError);
  // The failed calls must have left the server closed but usable, since this one makes it listen
  // for the first time.
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_EQ(ErrorOf([&] { Server->Listen("127.0.0.1", 0); }), "1 The endpoint is already open");
}

TEST_F(QuicEndpoint, StrangersLeaveNothingBehindAndDisturbNobody) {
  // One place is for the honest client, which leaves a single one for the strangers.
  Server->MaxConnections = 2;
  ASSERT_NO_FATAL_FAILURE(Connect());
  TQuicSocket socket(TQuicAddress("127.0.0.1", 0));
  // Each call starts a new client with ids of its own, so three results stand for three different
  // strangers. Without a ClientHello the packet is properly encrypted but begins no handshake.
  const auto initial = [](bool withClientHello = true) {
    TSimulation stranger;
    stranger.Start();
    TBytes datagram;
    if (withClientHello) stranger.Client->NextDatagram(stranger.Now, datagram);
    return withClientHello ? datagram : Forge(*stranger.Client.Conn, Hex("01"), qelInitial);
  };
  TBytes tooShort = initial();
  tooShort.resize(QuicDatagramSize - 1);
  TBytes damaged = initial();
  damaged[40] ^= 1;
  // The four are one byte too short, altered after encryption, no long-header packet at all, and
  // an Initial without a ClientHello.
  EXPECT_TRUE(IsIgnored(socket, {tooShort, damaged, TBytes(1200, 0x41), initial(false)}));
  EXPECT_EQ(Server->ConnectionCount(), 1u);

  // Called to send the three and to wait for an answer. Its result means nothing here, since the
  // server also replies to the stranger it lets in.
  IsIgnored(socket, {initial(), initial(), initial()});
  EXPECT_EQ(Server->ConnectionCount(), 2u);
  Outgoing->OpenStream()->WriteText("still here");
  EXPECT_EQ(kiv::AsText(Incoming->AcceptStream(Patience)->ReadBytes(10)), "still here");
}

TEST_F(QuicEndpoint, FloodsLeaveOtherConnectionsWorking) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  const TQuicAddress address("127.0.0.1", Server->Port());
  TQuicClient challenger(ClientTls());
  ASSERT_TRUE(challenger.Connect("127.0.0.1", address.Port(), Patience));
  const std::jthread flooder([&] {
    TQuicSocket socket(TQuicAddress("127.0.0.1", 0));
    TSimulation stranger;
    stranger.Start();
    for (TBytes hello; stranger.Client->NextDatagram(stranger.Now, hello);)
      socket.SendDatagram(address, hello);
    for (const TBytes& datagram : ForgeCryptoFlood(*stranger.Client.Conn))
      socket.SendDatagram(address, datagram);

    // A PATH_CHALLENGE frame has one type byte and eight of data. Filling all 9 * 120 bytes with
    // the type gives 120 valid frames, so 200 datagrams carry 24,000 challenges.
    const TBytes challenges(9 * 120, qftPathChallenge);
    for (int i = 0; i < 200; ++i) {
      // The frames are sealed for the challenger's real connection but sent from another socket,
      // so to the server they come from a new address.
      challenger.ClientConnection()->Access(
          [&](TQuicConnection& connection) { socket.SendDatagram(address, Forge(connection, challenges)); });
    }
  });

  const std::string text = Noise(MiB);
  const auto stream = Outgoing->OpenStream();
  stream->WriteText(text);
  stream->Finish();
  EXPECT_TRUE(Incoming->AcceptStream(Patience)->ReadToEnd() == text);
}

TEST_F(QuicEndpoint, ClientsThatFallSilentAfterARetryGiveWayToOthers) {
  Server->MaxHandshakes = 5;
  // Makes the server answer even the first client with a Retry.
  Server->RetryThreshold = 0;
  Server->Listen("127.0.0.1", 0);
  const TQuicAddress address("127.0.0.1", Server->Port());
  std::vector<TQuicSocket> silent;
  for (int i = 0; i < Server->MaxHandshakes; ++i) {
    TQuicSocket& socket = silent.emplace_back(TQuicAddress("127.0.0.1", 0));
    TSimulation sim;
    sim.Start();
    TBytes initial;
    sim.Client->NextDatagram(sim.Now, initial);
    socket.SendDatagram(address, initial);
    // The client takes in the Retry, and its next datagram carries the token. After sending that,
    // it says nothing more.
    sim.Client->ReceiveDatagram(ReceiveOne(socket), sim.Now);
    sim.Client->NextDatagram(sim.Now, initial);
    socket.SendDatagram(address, initial);
  }
  // All five handshake places are now taken.
  ASSERT_TRUE(Eventually([&] { return Server->ConnectionCount() == silent.size(); }));

  const int64_t start = kiv::TickMilliseconds();
  EXPECT_TRUE(Client->Connect("127.0.0.1", address.Port(), 2000));
  EXPECT_LT(kiv::TickMilliseconds() - start, 1000);
  // The new client replaced one silent client rather than being added: four of them and itself
  // make five.
  EXPECT_EQ(Server->ConnectionCount(), silent.size());
  // The other silent ones must go too, without further newcomers pushing them out.
  EXPECT_TRUE(Eventually([&] { return Server->ConnectionCount() == 1; }));
  EXPECT_LT(kiv::TickMilliseconds() - start, 5000);
}

TEST_F(QuicEndpoint, AFullServerLetsANewClientInInThePlaceOfTheIdlest) {
  Server->MaxConnections = 1;
  ASSERT_NO_FATAL_FAILURE(Connect());
  TQuicClient newcomer(ClientTls());
  EXPECT_FALSE(newcomer.Connect("127.0.0.1", Server->Port(), 300));  // The other has just spoken.

  // The constant is in microseconds. After this pause the first connection has been idle long
  // enough to lose its place.
  std::this_thread::sleep_for(std::chrono::microseconds(QuicMinIdleToGiveWay));
  TQuicClient late(ClientTls());
  EXPECT_TRUE(late.Connect("127.0.0.1", Server->Port(), Patience));
  const auto accepted = Server->Accept(Patience);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(Outgoing->WaitClosed(Patience));
  // The application still holds the handle of the connection that was closed and can learn the
  // reason from it.
  Incoming->Access([](TQuicConnection& connection) {
    EXPECT_EQ(Describe(connection.CloseCode(), connection.CloseReason()),
              "0 Idle connection closed to make room for another");
  });
  EXPECT_EQ(Server->ConnectionCount(), 1u);
}

// What a connection that gave way still holds is the application's to read; the server's budget has done with
// it, however much of it is read before the connection is freed.
TEST_F(QuicEndpoint, AConnectionThatGaveWayIsChargedNoMore) {
  Server->MaxConnections = 1;
  // Enough for one text of 40,000 bytes but not for two. If the first were still charged to the
  // server, the second would take the total to 80,000.
  Server->MaxHeldBytes = 70'000;
  ASSERT_NO_FATAL_FAILURE(Connect());
  const TBytes text(40'000, 0x61);
  Outgoing->OpenStream()->Write(text);
  const auto unread = Incoming->AcceptStream(Patience);
  ASSERT_TRUE(unread);
  std::this_thread::sleep_for(std::chrono::microseconds(2 * QuicMinIdleToGiveWay));

  TQuicClient late(ClientTls());
  TQuicEndpointConnection* newcomer = late.Connect("127.0.0.1", Server->Port(), Patience);
  ASSERT_TRUE(newcomer);
  const auto accepted = Server->Accept(Patience);
  ASSERT_TRUE(accepted);
  TBytes some(1000);
  // Reading from the closed connection and then freeing it must not change the server's account a
  // second time.
  EXPECT_EQ(unread->Read(some), some.size());
  Incoming.reset();

  newcomer->OpenStream()->Write(text);
  const auto stream = accepted->AcceptStream(Patience);
  ASSERT_TRUE(stream);
  // Leaves the server time to take in the second text while nobody reads it, when a wrong account
  // would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TBytes all(text.size());
  size_t read = 0;
  while (read < all.size()) read += stream->Read(std::span(all).subspan(read));
  EXPECT_TRUE(all == text);
}

// Unread data counts as data beyond a gap does; only the code tells which it was.
TEST_F(QuicEndpoint, TheConnectionsThatHoldMostUnreadAreClosedFirst) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "1 Too much unread data held across the server"},
      {1, "a Too much data held out of order across the server"},
  };
  Server->MaxHeldBytes = 256 * 1024;
  Server->Listen("127.0.0.1", 0);
  for (const auto& [gap, expected] : cases) {
    TRawClient small(Server->Port());
    TRawClient large(Server->Port());
    // Connections need not be accepted in the order in which the clients were made, so they are
    // found by the client's port.
    std::map<uint16_t, std::unique_ptr<TQuicEndpointConnection>> incoming;
    for (int i = 0; i < 2; ++i) {
      auto connection = Server->Accept(Patience);
      ASSERT_TRUE(connection);
      // std::move is no more than a cast, so the port can still be read from the connection before
      // the assignment takes it.
      incoming[connection->PeerAddress().Port()] = std::move(connection);
    }

    const TBytes piece(1000);
    const auto send = [&](TRawClient& client, uint64_t id, size_t pieces) {
      for (size_t i = 0; i < pieces; ++i) {
        TQuicWriter frame;
        QuicEncodeFrame(frame,
                        {.FrameType = qftStream, .StreamId = id, .Offset = gap + i * 1000, .Data = piece});
        client.Send(frame.Buf);
      }
    };
    // The small client holds 20,000 bytes, the large one sends 3 * 100,000. That alone is beyond
    // the budget of 262,144, and closing the large one brings the total far below it.
    send(small, 0, 20);
    for (const uint64_t id : {0, 4, 8}) send(large, id, 100);
    const auto closure = [&](const TRawClient& client) {
      std::string text;
      incoming[client.Socket.Port()]->Access([&](TQuicConnection& connection) {
        // An empty text stands for a connection that is still open. The comparison relies on the
        // closing and closed states coming last in the enumeration.
        if (connection.State() >= qcsClosing)
          text = Describe(connection.CloseCode(), connection.CloseReason());
      });
      return text;
    };
    ASSERT_TRUE(Eventually([&] { return !closure(large).empty(); }));
    EXPECT_EQ(closure(large), expected);
    EXPECT_EQ(closure(small), "");
  }
}

// Hoarders of data beyond gaps keep the server over half its budget. An honest client uploads on several
// streams, which the application reads one after the other: the first must go on moving while the later ones
// wait unread, whether one hoarder holds far more than the honest client or each of many a little less.
TEST_F(QuicEndpoint, HoardersCannotStallAnApplicationThatReadsStreamsInTurn) {
  const struct {
    int Hoarders;
    uint64_t StreamsEach;  // Of a hoarder's, each holding 28 KB beyond a gap.
    size_t Uploads;        // The honest client's streams, of 200 KB each.
  } cases[] = {{1, 5, 2}, {5, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Hoarders);
    TQuicTransportParams params = QuicDefaultEndpointParams();
    // The windows let a hoarder place its 28,000 bytes per stream, and let each unread upload hold
    // up to 32,768.
    params.InitialMaxStreamDataBidiRemote = 32 * 1024;
    Server.emplace(ServerTls(), params);
    Server->MaxHeldBytes = 256 * 1024;
    Server->Listen("127.0.0.1", 0);
    Client.emplace(ClientTls());

    std::vector<std::unique_ptr<TRawClient>> hoarders;
    std::vector<std::unique_ptr<TQuicEndpointConnection>> hoarded;
    const TBytes piece(1000);
    for (int i = 0; i < c.Hoarders; ++i) {
      TRawClient& hoarder = *hoarders.emplace_back(std::make_unique<TRawClient>(Server->Port()));
      hoarded.push_back(Server->Accept(Patience));
      ASSERT_TRUE(hoarded.back());
      for (uint64_t id = 0; id < 4 * c.StreamsEach; id += 4) {
        // Byte 0 is never sent, so nothing on the stream can be read. Offsets 1 to 27,001 make 28
        // pieces, and five such streams hold 140,000 bytes in either case.
        for (uint64_t offset = 1; offset < 28'000; offset += piece.size()) {
          TQuicWriter frame;
          QuicEncodeFrame(frame, {.FrameType = qftStream, .StreamId = id, .Offset = offset, .Data = piece});
          hoarder.Send(frame.Buf);
        }
      }
    }
    // Waits until the hoard has passed half the budget, 131,072 bytes, so that the honest client
    // meets a server already under pressure.
    ASSERT_TRUE(Eventually([&] {
      size_t total = 0;
      for (const auto& connection : hoarded)
        connection->Access([&](TQuicConnection& accessed) { total += accessed.HeldBytes(); });
      return total > 128 * 1024;
    }));

    ASSERT_NO_FATAL_FAILURE(Connect());
    const TBytes text(200'000, 0x62);
    const std::jthread writer([&] {
      std::vector<std::unique_ptr<TQuicStreamAdapter>> uploads;
      for (size_t i = 0; i < c.Uploads; ++i) uploads.push_back(Outgoing->OpenStream());
      for (size_t i = 1; i <= c.Uploads; ++i) uploads[i % c.Uploads]->Write(text);  // The first one last.
      for (const auto& upload : uploads) upload->Finish();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // The later streams fill their windows.
    for (size_t i = 0; i < c.Uploads; ++i) {
      const auto stream = Incoming->AcceptStream(Patience);
      ASSERT_TRUE(stream);
      // Turns a stalled upload into an error instead of a long wait.
      stream->Timeout = 5000;
      EXPECT_EQ(stream->ReadToEnd().size(), text.size()) << i;
    }
  }
}

TEST_F(QuicEndpoint, ARetryTokenIsOfNoUseAtAnotherPort) {
  // The fixture's own client has to pass a Retry as well and makes up the first connection counted
  // below.
  Server->RetryThreshold = 0;
  ASSERT_NO_FATAL_FAILURE(Connect());
  TQuicSocket owner(TQuicAddress("127.0.0.1", 0));
  TQuicSocket thief(TQuicAddress("127.0.0.1", 0));
  TSimulation sim;
  sim.Start();
  TBytes initial;
  sim.Client->NextDatagram(sim.Now, initial);
  owner.SendDatagram(TQuicAddress("127.0.0.1", Server->Port()), initial);
  sim.Client->ReceiveDatagram(ReceiveOne(owner), sim.Now);
  ASSERT_TRUE(sim.Client->RetryReceived());
  // This datagram carries the token that was issued to the owner's address and port.
  sim.Client->NextDatagram(sim.Now, initial);

  EXPECT_TRUE(IsIgnored(thief, {initial}));
  EXPECT_EQ(Server->ConnectionCount(), 1u);
  // The very same bytes work from the right port, so it was the port that made them fail before.
  IsIgnored(owner, {initial});
  EXPECT_EQ(Server->ConnectionCount(), 2u);
}

TEST(QuicRetryTokens, HoldOnlyForOneServerIdAddressAndTenSeconds) {
  const TQuicRetryTokens tokens;
  const TQuicAddress client("192.0.2.1", 1000);
  const TBytes token = tokens.Make(Hex("0d"), Hex("05"), client, 500);
  TByteSpan dcid;
  // Made at 500, the token holds through 10,500, and 10,501 is one millisecond too late. Each
  // refusal below changes one thing and leaves the rest valid.
  EXPECT_FALSE(tokens.Check(token, Hex("05"), client, 10'501, dcid));
  EXPECT_FALSE(tokens.Check(token, Hex("06"), client, 500, dcid));
  EXPECT_FALSE(tokens.Check(token, Hex("05"), TQuicAddress("192.0.2.2", 1000), 500, dcid));
  EXPECT_FALSE(tokens.Check(Hex("ff"), Hex("05"), client, 500, dcid));
  // Another object does not accept the token, although id, address and time all match.
  EXPECT_FALSE(TQuicRetryTokens().Check(token, Hex("05"), client, 500, dcid));
  EXPECT_TRUE(tokens.Check(token, Hex("05"), client, 10'500, dcid));
  // The first id given to Make comes back out of the token; the second one merely had to match.
  EXPECT_EQ(QuicBytesToHex(dcid), "0d");
}

TEST(QuicBatch, KeepsEveryDatagramWholeWithAndWithoutOffload) {
  // With offload, datagrams sent together share one size, and just the last may be shorter. So 300
  // may end a group, while 41 cannot follow 40 in one. The 60 equal ones make 72,000 bytes, more
  // than a single send can take.
  std::vector<size_t> sizes{1200, 1200, 300, 1200, 40, 40, 41};
  sizes.insert(sizes.end(), 60, 1200);
  for (const bool offload : {false, true}) {
    QuicGsoEnabled = offload;
    TQuicSocket socket(TQuicAddress("127.0.0.1", 0));
    TQuicAddress self("127.0.0.1", socket.Port());
    TBytes scratch;
    TQuicBatch batch(socket, self, scratch);
    for (const size_t size : sizes) batch.Add(TBytes(size));
    batch.Send();

    std::vector<size_t> received;
    while (received.size() < sizes.size() && socket.WaitReadable(Patience)) {
      // The socket sends to itself, so storing the sender in self leaves the address as it was.
      for (const TByteSpan datagram : socket.Receive(self)) received.push_back(datagram.size());
    }
    EXPECT_EQ(received, sizes);
  }
}

class QuicEchoExample : public testing::Test {
 protected:
  void SetUp() override {
    // Waits for the end of the line, as a port read from half a line could lack digits.
    ASSERT_TRUE(Eventually([&] { return Server.Output().ends_with('\n'); })) << Server.Errors();
    const std::string line = Server.Output();
    // The port is the last word of the line; Trim removes the line break.
    Port = std::string(kiv::Trim(std::string_view(line).substr(line.rfind(' '))));
  }

  // Declared before Server, whose initializer uses it.
  const std::string Program = kiv::test::ProgramPath("quic_echo");
  // Port 0 leaves the choice to the system, so the port has to be taken from the output.
  const kiv::test::TProcess Server{{KIV_QUIC_LAUNCHER, Program, "server", "127.0.0.1", "0",
                                    ServerTls().CertificateFile, ServerTls().PrivateKeyFile}};
  std::string Port;
};

TEST_F(QuicEchoExample, RunsAsServerAndAsClient) {
  EXPECT_EQ(kiv::test::OutputOf({KIV_QUIC_LAUNCHER, Program, "client", "127.0.0.1", Port, "localhost",
                                 ClientTls().CAFile, "Hello"}),
            "Hello\n");
}

TEST_F(QuicEchoExample, AStreamThatTheClientResetsEndsAlone) {
  TQuicClient client({.Alpn = {"echo"}, .ServerName = "localhost", .CAFile = ClientTls().CAFile});
  TQuicEndpointConnection* connection = client.Connect("127.0.0.1", std::stoi(Port), Patience);
  ASSERT_TRUE(connection);
  const auto reset = connection->OpenStream();
  reset->WriteText("Lost");
  reset->Reset(7);
  // The program answers a reset by resetting its own direction with the same code.
  EXPECT_EQ(MessageOf<EQuicStreamError>([&] { reset->ReadToEnd(); }),
            "Stream reset by the peer with error 7");

  // The connection must have survived the reset, so another stream on it is echoed as usual.
  const auto stream = connection->OpenStream();
  stream->WriteText("Hello");
  stream->Finish();
  EXPECT_EQ(stream->ReadToEnd(), "Hello");
}

}  // namespace
}  // namespace kivquic
