/*
 * Joins a client and a server connection inside a TSimulation, which has its own clock, random
 * source and faulty network, and checks how they behave under loss, flow control, timeouts,
 * closing and key updates. A test sets the transport parameters first, then calls Start or
 * Connect, and drives time with RunUntil or RunFor. Results are read from each side's Received,
 * Finished and Closure, or from the connection itself.
 */
#include <algorithm>

#include "quic/simulation.h"

namespace kivquic {
namespace {

TEST(QuicConnection, FiftyStreamsSurviveLossReorderingAndDuplication) {
  for (const unsigned seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    TSimulation sim;
    sim.Random.seed(seed);
    sim.LossPercent = sim.DuplicatePercent = 10;
    sim.Jitter = 15 * Ms;
    // The parameters travel in the handshake, so they are set before Start. A MaxIdleTimeout of 0
    // turns that timeout off. The data adds up to 490,000 bytes on 50 streams, so the connection
    // window of 50,000, the stream windows of 6000 and the limit of 20 streams must all be renewed
    // on the way.
    for (TQuicTransportParams* params : {&sim.Client.Params, &sim.Server.Params}) {
      params->MaxIdleTimeout = 0;
      params->InitialMaxData = 50'000;
      params->InitialMaxStreamDataBidiLocal = params->InitialMaxStreamDataBidiRemote = 6000;
      params->InitialMaxStreamsBidi = 20;
    }
    sim.Start();

    std::map<uint64_t, std::string> sent;
    ASSERT_TRUE(sim.RunUntil([&] {
      // The condition also does the work. OpenStream fails while the stream limit is used up, and
      // the loop goes on at a later call. Lengths run from 0, a stream with nothing but its end,
      // to 49 * 400 = 19,600 bytes.
      for (uint64_t id = 0; sent.size() < 50 && sim.Client->OpenStream(true, id);) {
        sent[id] = Noise(sent.size() * 400, seed + id);
        sim.Client->WriteStream(id, kiv::AsBytes(sent[id]), true);
      }
      // Taking the set and leaving it empty makes the server echo a finished stream once.
      for (const uint64_t id : std::exchange(sim.Server.Finished, {}))
        sim.Server->WriteStream(id, kiv::AsBytes(sim.Server.Received[id]), true);
      if (sim.Random() % 100 == 0) sim.Client->InitiateKeyUpdate();
      return sim.Client.Finished.size() == 50;
    })) << sim.Client.Closure();
    for (const auto& [id, text] : sent) EXPECT_TRUE(sim.Client.Received[id] == text) << id;
  }
}

TEST(QuicConnection, StreamsTakeTurns) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  for (int i = 0; i < 3; ++i) sim.Client.Send(Noise(100'000));
  sim.RunUntil([&] { return !sim.Server.Finished.empty(); });
  // Streams that a client opens in both directions have ids four apart. With turns taken, the
  // other two are almost complete when the first one ends; without them they would have barely
  // begun.
  for (const uint64_t id : {0, 4, 8}) EXPECT_GT(sim.Server.Received[id].size(), 95'000u);
}

// A lost piece goes out again in a packet with less room, behind a larger ACK frame. What is left of it must
// share the next packet with more data, not take a small one of its own.
TEST(QuicConnection, DataSentAgainStillFillsDatagrams) {
  TSimulation sim;
  sim.Random.seed(7);
  sim.LossPercent = 10;
  ASSERT_TRUE(sim.Connect());
  // Forgets the datagrams of the handshake, whose sizes are not at issue.
  sim.Client.DatagramSizes.clear();
  sim.Client.Send(Noise(2'000'000));
  ASSERT_TRUE(sim.RunUntil([&] { return !sim.Server.Finished.empty(); }));

  // ACK-only datagrams are smaller. At the end of the stream nothing follows a piece sent again, so the last
  // few datagrams may be of any size.
  constexpr size_t Tail = 8;
  const auto isPartial = [](size_t size) { return size >= 100 && size < 1100; };
  const std::vector<size_t>& sizes = sim.Client.DatagramSizes;
  ASSERT_GT(sizes.size(), Tail);
  EXPECT_EQ(std::count_if(sizes.begin(), sizes.end() - Tail, isPartial), 0);
}

TEST(QuicConnection, BlockedPeersFallSilent) {
  TSimulation sim;
  sim.Client.Reads = sim.Server.Reads = false;
  sim.Client.Params.InitialMaxData = sim.Server.Params.InitialMaxData = 5000;
  ASSERT_TRUE(sim.Connect());
  sim.Client.Send(Noise(10'000));
  sim.Server.Send(Noise(10'000));
  // Lets the first 5000 bytes and their acknowledgements pass. From then on both sides are
  // blocked, and not one byte may be sent in the next second.
  sim.RunFor(Seconds);

  const size_t before = sim.Client.BytesSent + sim.Server.BytesSent;
  sim.RunFor(Seconds);
  EXPECT_EQ(sim.Client.BytesSent + sim.Server.BytesSent, before);
}

// While credit is held, a window moves only once all that came was read; lifting the hold moves it at once.
TEST(QuicConnection, HeldCreditMakesThePeerWait) {
  TSimulation sim;
  sim.Server.Reads = false;
  sim.Server.Params.InitialMaxStreamDataBidiRemote = 10'000;
  ASSERT_TRUE(sim.Connect());
  const uint64_t id = sim.Client.Send(Noise(50'000));
  sim.RunFor(Seconds);
  // The stream window is full: 10,000 of the 50,000 bytes came and none was read.
  ASSERT_EQ(sim.Server->HeldBytes(), 10'000u);

  sim.Server->HoldCredit(true);
  TBytes buffer(6000);
  EXPECT_EQ(sim.Server->ReadStream(id, buffer), buffer.size());
  EXPECT_TRUE(sim.Server->CreditHeldBack());
  sim.RunFor(Seconds);
  // The 6000 bytes read earned no new credit, so what is left is 10,000 - 6000.
  EXPECT_EQ(sim.Server->HeldBytes(), 4000u);

  EXPECT_EQ(sim.Server->ReadStream(id, buffer), 4000u);
  EXPECT_FALSE(sim.Server->CreditHeldBack());
  sim.RunFor(Seconds);
  // Reading the last 4000 emptied the stream, which moved the window by a full 10,000 despite the
  // hold.
  EXPECT_EQ(sim.Server->HeldBytes(), 10'000u);

  EXPECT_EQ(sim.Server->ReadStream(id, buffer), buffer.size());
  sim.RunFor(Seconds);
  EXPECT_EQ(sim.Server->HeldBytes(), 4000u);
  // Releases the credit for the 6000 bytes read just before, and 4000 + 6000 fill the window
  // again.
  sim.Server->HoldCredit(false);
  sim.RunFor(Seconds);
  EXPECT_EQ(sim.Server->HeldBytes(), 10'000u);
}

TEST(QuicConnection, TimesOutWhenThePeerVanishes) {
  for (const bool connected : {true, false}) {
    TSimulation sim;
    sim.Delay = 50 * Ms;
    if (connected) {
      ASSERT_TRUE(sim.Connect());
      sim.Client.Send(Noise(50'000));
    } else {
      sim.Start();
    }
    // From here nothing arrives. The timeout must run from this moment, and what the client sends
    // again without an answer must not put it off.
    sim.LossPercent = 100;
    const uint64_t start = sim.Now;
    ASSERT_TRUE(sim.RunUntil([&] { return sim.Client->State() == qcsClosed; }));
    EXPECT_EQ(sim.Client.Closure(), "0 Idle timeout");
    EXPECT_EQ(sim.Now - start, 30 * Seconds);
  }
}

TEST(QuicConnection, AServerGivesUpAHandshakeOnlyWhenTheClientFallsSilent) {
  TSimulation slow;
  slow.Delay = 1200 * Ms;
  slow.Start();
  // The server has no connection until a first datagram from the client reaches it, hence the test
  // of Conn before its state.
  EXPECT_TRUE(slow.RunUntil([&] { return slow.Server.Conn && slow.Server->State() == qcsEstablished; }));

  TSimulation sim;
  sim.Start();
  sim.RunUntil([&] { return sim.Server.Conn != nullptr; });
  sim.LossPercent = 100;
  const uint64_t start = sim.Now;
  ASSERT_TRUE(sim.RunUntil([&] { return sim.Server->State() == qcsClosed; }));
  EXPECT_EQ(sim.Server.Closure(), "0 Handshake timeout");
  // Far sooner than the idle timeout of 30 seconds, so a client that is gone does not hold its
  // place for long.
  EXPECT_LT(sim.Now - start, 4 * Seconds);
}

TEST(QuicConnection, TheShorterIdleTimeoutHoldsForBoth) {
  TSimulation sim;
  sim.Server.Params.MaxIdleTimeout = 5000;
  ASSERT_TRUE(sim.Connect());
  EXPECT_TRUE(sim.RunUntil([&] { return sim.Client->State() == qcsClosed; }, 5 * Seconds));
}

TEST(QuicConnection, ALongCloseReasonIsCutBetweenCharacters) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  // A code beyond the largest variable-length integer cannot be encoded. The refusal must leave
  // the connection open, since the next Close has to work.
  EXPECT_THROW(sim.Client->Close(QuicMaxVarInt + 1, "", sim.Now), EQuicError);
  // The euro sign takes three bytes in UTF-8, so the reason has 3001 bytes, and after the "x" a
  // character ends at 4, 7, 10 and so on. A cut anywhere else would fail the ends_with below.
  std::string reason = "x";
  for (int i = 0; i < 1000; ++i) reason += "€";
  sim.Client->Close(77, reason, sim.Now);
  sim.RunFor(10 * Seconds);

  EXPECT_TRUE(sim.Server->ClosedByPeer());
  EXPECT_EQ(sim.Server->CloseCode(), 77u);
  EXPECT_GT(sim.Server->CloseReason().size(), 1000u);
  EXPECT_TRUE(sim.Server->CloseReason().ends_with("€"));
  EXPECT_EQ(sim.Client->State(), qcsClosed);
  EXPECT_EQ(sim.Server->State(), qcsClosed);
}

TEST(QuicConnection, ACloseDuringTheHandshakeArrivesWithoutItsReason) {
  TSimulation sim;
  sim.Start();
  sim.RunUntil([&] { return sim.Server.Conn != nullptr; });
  sim.Client->Close(77, "private", sim.Now);
  sim.RunFor(Seconds);
  EXPECT_TRUE(sim.Server->ClosedByPeer());
  // Before the handshake is complete the peer learns neither the code 77 nor the text, but the
  // general application error, hexadecimal c.
  EXPECT_EQ(sim.Server.Closure(), "c ");
}

TEST(QuicConnection, StopSendingComesBackAsAResetWhoseBytesCountOnce) {
  TSimulation sim;
  sim.Server.Reads = false;
  sim.Server.Params.InitialMaxData = 10'000;
  ASSERT_TRUE(sim.Connect());
  const uint64_t stopped = sim.Client.Send(Noise(6000), false);
  sim.RunFor(Seconds);
  sim.Server->StopSending(stopped, 9);
  sim.RunFor(Seconds);
  // Once the peer has asked it to stop, the client cannot even end the stream.
  EXPECT_FALSE(sim.Client->WriteStream(stopped, {}, true));

  TBytes buffer(100'000);
  uint64_t code = 0;
  // The bytes that came before the reset can still be read, and reading them gives their credit
  // back.
  EXPECT_EQ(sim.Server->ReadStream(stopped, buffer), 6000u);
  EXPECT_TRUE(sim.Server->StreamReset(stopped, code));
  EXPECT_EQ(code, 9u);

  const uint64_t next = sim.Client.Send(Noise(50'000));
  sim.RunFor(Seconds);
  // Were the 6000 bytes of the reset stream never credited, 4000 would arrive here; were they
  // credited twice, 16,000.
  EXPECT_EQ(sim.Server->ReadStream(next, buffer), 10'000u);  // One window, and no more.
}

TEST(QuicConnection, UpdatesItsKeysBeforeTheyWearOutAndReadsLatePackets) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  const auto secret = [&] { return QuicBytesOf(sim.Client->GetSpace(qelApplication).ReadKeys->Secret()); };
  const TBytes first = secret();
  sim.Client.Send("late");
  TBytes late;
  // Takes the datagram out by hand, so that it is sealed with the first keys but reaches the
  // server after the update.
  ASSERT_TRUE(sim.Client->NextDatagram(sim.Now, late));

  ASSERT_TRUE(sim.Client->InitiateKeyUpdate());
  // A second update must wait until the first is confirmed.
  EXPECT_FALSE(sim.Client->InitiateKeyUpdate());
  const uint64_t id = sim.Client.Send("prompt");
  sim.RunUntil([&] { return sim.Server.Finished.contains(id); });
  sim.Server->ReceiveDatagram(late, sim.Now);
  EXPECT_EQ(sim.Server.Received[0], "late");
  sim.RunFor(Seconds);
  const TBytes second = secret();
  EXPECT_NE(second, first);

  // Skips packet numbers so that the keys seem to have sealed half of what they may. The next
  // packet must then bring an update that nobody asked for.
  sim.Client->GetSpace(qelApplication).NextPn += QuicConfidentialityLimit[qcsAes256Gcm] / 2;
  sim.Client.Send("worn");
  sim.RunFor(Seconds);
  EXPECT_NE(secret(), second);
}

}  // namespace
}  // namespace kivquic
