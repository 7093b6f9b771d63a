/*
 * Feeds forged packets and frames to one endpoint of a simulated connection and checks that it
 * closes with the right error, ignores them or keeps its memory and answers within bounds.
 * Payloads are written as hex or built with Encode, and SendToServer wraps them in packets made
 * from the client connection's state and hands them over directly, past the simulated network.
 * What the server wants to send stays with it until Drain or the simulation takes it, which
 * several tests use to fill its queues. Time stands still unless a test moves Now or runs the
 * simulation.
 */
#include "quic/simulation.h"

namespace kivquic {
namespace {

TBytes Encode(const TQuicFrame& frame) {
  TQuicWriter writer;
  QuicEncodeFrame(writer, frame);
  return writer.Buf;
}

TBytes NewConnectionId(uint64_t sequence, uint64_t retirePriorTo) {
  // The ID and the reset token repeat the low byte of the sequence number: sequence 7 gives an ID
  // of 8 bytes of 7 and a token of 16. Tests rely on this to recognise the ID and to forge a
  // reset.
  const auto mark = static_cast<uint8_t>(sequence);
  return Encode({.FrameType = qftNewConnectionId,
                 .SequenceNumber = sequence,
                 .RetirePriorTo = retirePriorTo,
                 .ConnectionId = TBytes(8, mark),
                 .ResetToken = TBytes(16, mark)});
}

// The default level needs an established connection. During the handshake the caller must name a
// level for which the client already has keys.
void SendToServer(TSimulation& sim, TByteSpan payload, TQuicEncryptionLevel level = qelApplication) {
  sim.Server->ReceiveDatagram(Forge(*sim.Client.Conn, payload, level), sim.Now);
}

// Returns the number of bytes that the peer would have sent.
size_t Drain(TSimulation& sim, TSimulatedPeer& peer) {
  size_t size = 0;
  // The datagrams are discarded, so the other side never sees them. Taking them still counts as
  // sending for the peer.
  for (TBytes datagram; peer->NextDatagram(sim.Now, datagram);) size += datagram.size();
  return size;
}

// Runs until the server has answered the ClientHello.
void StartHandshake(TSimulation& sim) {
  sim.Start();
  // The server has no connection until the first datagram arrives, so Conn is tested first. Its
  // Handshake write keys show that it has processed the ClientHello.
  sim.RunUntil([&] { return sim.Server.Conn && sim.Server->GetSpace(qelHandshake).WriteKeys; });
  // The client must not get this flight, or it could complete the handshake.
  Drain(sim, sim.Server);
}

TEST(QuicHostile, AViolationClosesTheConnectionAndIsToldToThePeer) {
  const std::pair<TBytes, const char*> cases[] = {
      {{}, "a Packet without frames"},
      {Hex("1f"), "7 Unknown frame type 31"},
      {Hex("1e"), "a HANDSHAKE_DONE from a client"},
      {Hex("07 01 00"), "a NEW_TOKEN from a client"},
      {Hex("02 3f 00 00 00"), "a ACK of an unsent packet"},
      {Hex("19 09"), "a Retirement of an unissued connection ID"},
      {Hex("06 80010000 01 00"), "d CRYPTO data too far ahead"},
      {Hex("0e 00 4063 01 00"), "0 "},
      {Hex("0e 00 4064 01 00"), "3 Connection data beyond MAX_DATA"},
      {Hex("04 00 00 4065"), "3 Connection data beyond MAX_DATA"},
      {NewConnectionId(2, 0), "9 Too many connection IDs"},
      {Hex("04 00 00 05 04 00 00 06"), "6 Data inconsistent with the final size"},
      {Hex("0b 02 03 616263 0b 02 04 61626364"), "6 Data inconsistent with the final size"},
      {Hex("0b 02 03 616263 04 02 00 03 0b 02 03 616263"), "0 "},
      {Hex("0b 02 03 616263 04 02 00 02"), "6 Data inconsistent with the final size"},
  };
  for (const auto& [payload, closure] : cases) {
    TSimulation sim;
    // The MAX_DATA cases are measured against this limit: data that ends at byte 100 is accepted,
    // data that ends at 101 is not, and a reset counts with its final size even though it carries
    // no data.
    sim.Server.Params.InitialMaxData = 100;
    ASSERT_TRUE(sim.Connect());
    SendToServer(sim, payload);
    EXPECT_EQ(sim.Server.Closure(), closure);
    // The cases that expect "0 " are legal, so there is no close to pass on to the client.
    if (sim.Server->State() == qcsEstablished) continue;
    sim.RunFor(Seconds);
    EXPECT_EQ(sim.Client.Closure(), closure);
  }
}

TEST(QuicHostile, TooManyGapsAreThePeersFault) {
  const std::pair<uint64_t, const char*> cases[] = {
      {qftStream, "a Too many gaps in received data"},
      {qftCrypto, "d Too many gaps in received data"},
  };
  for (const auto& [type, closure] : cases) {
    TSimulation sim;
    ASSERT_TRUE(sim.Connect());
    TQuicWriter payload;
    for (uint64_t piece = 1; piece <= QuicMaxReceiveRanges + 1; ++piece) {
      // Offsets 2, 4, 6 and so on with one byte each leave a hole before every piece, so no two
      // ranges merge. The last piece makes one range more than the limit.
      QuicEncodeFrame(payload, {.FrameType = type, .Offset = 2 * piece, .Data = kiv::AsBytes("a")});
      // Pieces are gathered into packets of little more than 1000 bytes, and the last one is sent
      // however small. The exchange leaves the writer empty for the next packet.
      if (payload.Len() > 1000 || piece > QuicMaxReceiveRanges)
        SendToServer(sim, std::exchange(payload.Buf, {}));
    }
    EXPECT_EQ(sim.Server.Closure(), closure);
  }
}

// A gap costs nothing: only the bytes that came, and the bookkeeping of each piece, are charged.
TEST(QuicHostile, DataHeldIsCountedUntilItIsRead) {
  TSimulation sim;
  // Otherwise the simulated server would read the data by itself and nothing would stay held.
  sim.Server.Reads = false;
  ASSERT_TRUE(sim.Connect());
  const auto piece = [](uint64_t type, uint64_t id, uint64_t offset, size_t size) {
    return Encode({.FrameType = type, .StreamId = id, .Offset = offset, .Data = TBytes(size)});
  };
  // One byte at offset 32,767 is charged as one byte plus the overhead, not as 32 KiB. The next
  // packet brings the 32,767 bytes before it, and the whole moves from the out-of-order count to
  // the held count.
  SendToServer(sim, piece(qftStream, 0, 32 * 1024 - 1, 1));
  EXPECT_EQ(sim.Server->OutOfOrderBytes(), 1 + QuicPieceOverhead);
  SendToServer(sim, piece(qftStream, 0, 0, 32 * 1024 - 1));
  EXPECT_EQ(sim.Server->OutOfOrderBytes(), 0u);
  EXPECT_EQ(sim.Server->HeldBytes(), 32u * 1024);
  TBytes buffer(32 * 1024);
  EXPECT_EQ(sim.Server->ReadStream(0, buffer), buffer.size());
  EXPECT_EQ(sim.Server->HeldBytes(), 0u);

  SendToServer(sim, piece(qftStream, 4, 5000, 1));
  // CRYPTO data behind a gap goes into the same count as stream data, hence the factor of two
  // below.
  SendToServer(sim, piece(qftCrypto, 0, 10, 1));
  EXPECT_EQ(sim.Server->OutOfOrderBytes(), 2 * (1 + QuicPieceOverhead));
  // The final size of 6000 lies beyond the piece at 5000, so the reset is consistent. It drops
  // that piece, and only the CRYPTO byte remains counted.
  SendToServer(sim, Encode({.FrameType = qftResetStream, .StreamId = 4, .Value = 6000}));
  EXPECT_EQ(sim.Server->OutOfOrderBytes(), 1 + QuicPieceOverhead);
  EXPECT_EQ(sim.Server->DeliveredBytes(), 32u * 1024);  // A reset delivers nothing.

  SendToServer(sim, piece(qftStream, 8, 100, 1));
  SendToServer(sim, piece(qftStream, 12, 0, 100));
  // Close drops the pieces behind gaps, here the CRYPTO byte and the one on stream 8, but keeps
  // the 100 bytes on stream 12. Shed gives up those as well.
  sim.Server->Close(0, "", sim.Now);
  EXPECT_EQ(sim.Server->OutOfOrderBytes(), 0u);
  EXPECT_EQ(sim.Server->HeldBytes(), 100u);  // What came in order can still be read.
  sim.Server->Shed(qecInternal, "", sim.Now);
  EXPECT_EQ(sim.Server->HeldBytes(), 0u);
}

// A packet in order waits for the ACK delay, unless stream data waits behind a gap, or it is what ends one.
TEST(QuicConnection, DataBehindAGapIsAcknowledgedAtOnce) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  const TQuicAckTracker& acks = sim.Server->GetSpace(qelApplication).Acks;
  const auto send = [&](uint64_t offset, size_t size) {
    // Without this step an ACK still pending from the packet before could set the deadline, and
    // the result would say nothing about the new packet.
    sim.Now += 30 * Ms;  // The delayed ACK of the packet before goes out.
    Drain(sim, sim.Server);
    SendToServer(sim, Encode({.FrameType = qftStream, .Offset = offset, .Data = TBytes(size)}));
    // A deadline equal to the current time means that the ACK is due at once, while a delayed one
    // lies later.
    return acks.AckDeadline() == sim.Now;
  };
  EXPECT_FALSE(send(0, 10));
  EXPECT_FALSE(send(10, 10));
  EXPECT_TRUE(send(30, 10));  // Out of order, as packets go too.
  EXPECT_TRUE(send(40, 10));  // In order, but behind the gap.
  EXPECT_TRUE(send(20, 10));  // It fills the gap.
  EXPECT_FALSE(send(50, 10));
}

TEST(QuicHostile, AHandshakeEndsInTimeHoweverOftenTheClientSpeaks) {
  TSimulation sim;
  StartHandshake(sim);
  const uint64_t start = sim.Now;
  // The second condition only keeps the test finite if the server never gives up.
  while (sim.Server->State() != qcsClosed && sim.Now - start < 2 * QuicMaxHandshakeTime) {
    sim.Now += 400 * Ms;
    if (sim.Server->NextTimeout() <= sim.Now) sim.Server->HandleTimeout(sim.Now);
    // Each packet counts as activity, so an idle timeout would not end this. Only the limit on the
    // whole handshake can.
    SendToServer(sim, Hex("01"), qelInitial);
    Drain(sim, sim.Server);
  }
  EXPECT_EQ(sim.Server.Closure(), "0 Handshake timeout");
  // Timers are looked at once per step of 400 ms, so the close may come up to one step late.
  EXPECT_LE(sim.Now - start, QuicMaxHandshakeTime + 400 * Ms);
}

TEST(QuicHostile, AnInitialPacketCarriesNoStreamsAndNeedsAFullDatagram) {
  TSimulation sim;
  StartHandshake(sim);
  const TBytes datagram = Forge(*sim.Client.Conn, Hex("08 00 61"), qelInitial);
  // One byte short, the datagram is ignored without closing the connection. As nothing in it was
  // processed, the same packet can be delivered again in full, and only then does its stream frame
  // count as a violation.
  sim.Server->ReceiveDatagram(TByteSpan(datagram).first(QuicDatagramSize - 1), sim.Now);
  EXPECT_EQ(sim.Server->State(), qcsHandshake);
  sim.Server->ReceiveDatagram(datagram, sim.Now);
  EXPECT_EQ(sim.Server.Closure(), "a Frame not allowed at this encryption level");
}

TEST(QuicHostile, VersionNegotiationMustEchoBothIdsAndComeFirst) {
  const auto survives = [](bool echoesScid, bool echoesDcid, uint32_t version, bool afterRetry) {
    TSimulation sim;
    sim.Start();
    const TBytes scid = echoesScid ? sim.Client->LocalCids()[0].Cid : TBytes();
    // This has to be read before the Retry arrives, because the Retry's integrity tag covers the
    // ID that the client first sent to.
    const TBytes dcid = echoesDcid ? QuicBytesOf(sim.Client->PeerCid()) : TBytes();
    if (afterRetry) {
      TQuicOpenSSLCipherFactory ciphers;
      TBytes retry = QuicBuildRetry(scid, Hex("aa"), Hex("bb"));
      kiv::Append(retry, QuicRetryIntegrityTag(ciphers, dcid, retry));
      sim.Client->ReceiveDatagram(retry, sim.Now);
    }
    sim.Client->ReceiveDatagram(QuicBuildVersionNegotiation(scid, dcid, {&version, 1}), sim.Now);
    return sim.Client.Closure() != "2 No compatible QUIC version";
  };
  // Only the first case closes the client: both IDs match, the version it uses is not on offer and
  // no Retry came before. A packet that lists the client's own version, 1, is no reason to give
  // up.
  EXPECT_FALSE(survives(true, true, 2, false));
  EXPECT_TRUE(survives(false, true, 2, false));
  EXPECT_TRUE(survives(true, false, 2, false));
  EXPECT_TRUE(survives(true, true, 1, false));
  EXPECT_TRUE(survives(true, true, 2, true));
}

TEST(QuicHostile, ARetryWithAWrongTagIsIgnored) {
  TSimulation sim;
  sim.Start();
  // A Retry ends with a tag of 16 bytes. None is appended here, so the last 16 of the 40 zero
  // bytes are taken for it and do not match.
  sim.Client->ReceiveDatagram(QuicBuildRetry(sim.Client->LocalCids()[0].Cid, Hex("aa"), TBytes(40)), sim.Now);
  EXPECT_FALSE(sim.Client->RetryReceived());
}

TEST(QuicHostile, CryptoDataThatTlsNoLongerReadsIsBounded) {
  TSimulation sim;
  StartHandshake(sim);
  for (const TBytes& datagram : ForgeCryptoFlood(*sim.Client.Conn))
    sim.Server->ReceiveDatagram(datagram, sim.Now);
  // TLS has moved past the level of this data and will not consume it, so the connection must
  // limit what it stores.
  EXPECT_EQ(sim.Server.Closure(), "d Too much unread CRYPTO data");
}

TEST(QuicHostile, RepeatedInitialsBringOnlySoManyFlights) {
  TSimulation sim;
  StartHandshake(sim);
  for (int i = 0; i < 500; ++i) {
    // The client acknowledges nothing, so each packet could make the server repeat its flight, and
    // the packets it keeps for recovery would grow with the 500 rounds.
    SendToServer(sim, Hex("01"), qelInitial);
    Drain(sim, sim.Server);
  }
  const size_t kept = sim.Server->Recovery().SentPackets(qelHandshake).size();
  // The lower bound shows that flights are repeated at all, the upper one that repetition stops.
  EXPECT_GT(kept, size_t{QuicMaxFlightRepeats});
  EXPECT_LT(kept, 50u);
}

TEST(QuicHostile, AFloodOfPathChallengesIsAnsweredOnlyInPart) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  for (int i = 0; i < 2000; ++i) SendToServer(sim, Hex("1a 0102030405060708"));
  // An answer takes 9 bytes, the type and the 8 bytes echoed. Headers are counted too, so the
  // quotient is slightly too high and the upper bound below is strict.
  const size_t answered = Drain(sim, sim.Server) / 9;
  EXPECT_GT(answered, 100u);
  EXPECT_LE(answered, QuicMaxPendingFrames);
  EXPECT_EQ(sim.Server->State(), qcsEstablished);
}

TEST(QuicHostile, ConnectionIdsCanBeReplacedButNotWithoutEnd) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  // Retiring everything before sequence 7 forces the server to switch to the new ID.
  SendToServer(sim, NewConnectionId(7, 7));
  EXPECT_EQ(QuicBytesOf(sim.Server->PeerCid()), TBytes(8, 7));
  SendToServer(sim, Hex("19 01"));
  // Retiring number 1 makes the server issue a replacement, number 2, so the peer does not run out
  // of IDs.
  EXPECT_EQ(sim.Server->LocalCids().back().Seq, 2u);

  // Sequence 3 is below the 7 already retired, so each frame calls for a retirement in reply.
  // Nothing is drained here, so the replies pile up until their limit closes the connection.
  for (size_t i = 0; i < QuicMaxPendingFrames; ++i) SendToServer(sim, NewConnectionId(3, 0));
  EXPECT_EQ(sim.Server->CloseCode(), qecConnectionIdLimit);
}

TEST(QuicHostile, AStatelessResetNeedsTheTokenAndTwentyOneBytes) {
  TSimulation sim;
  ASSERT_TRUE(sim.Connect());
  // This gives the server a reset token of 16 bytes of 7. The first datagram below ends with that
  // token but is a byte too short, the second is long enough but ends with another, and the third
  // meets both conditions.
  SendToServer(sim, NewConnectionId(7, 7));
  sim.Server->ReceiveDatagram(TBytes(20, 7), sim.Now);
  sim.Server->ReceiveDatagram(TBytes(21, 8), sim.Now);
  EXPECT_EQ(sim.Server->State(), qcsEstablished);
  sim.Server->ReceiveDatagram(TBytes(21, 7), sim.Now);
  EXPECT_EQ(sim.Server.Closure(), "0 Stateless reset");
}

// They meet few streams in every state, and the sanitizers watch.
TEST(QuicHostile, LegalFramesInRandomOrderDoNoHarm) {
  std::mt19937 random(GTEST_FLAG_GET(random_seed));  // 0, unless the command line gives another.
  constexpr uint64_t Types[] = {
      qftStream,        qftStream,         qftResetStream,       qftStopSending,        qftMaxData,
      qftMaxStreamData, qftMaxStreamsBidi, qftStreamDataBlocked, qftRetireConnectionId, qftAck};
  for (int round = 0; round < 30; ++round) {
    TSimulation sim;
    // The server writes up to 2999 bytes at a time, so it soon runs into this limit and has data
    // waiting when MAX_DATA or a reset arrives.
    sim.Client.Params.InitialMaxData = 2000;
    ASSERT_TRUE(sim.Connect());
    for (int step = 0; step < 300 && sim.Server->State() == qcsEstablished; ++step) {
      const uint64_t id = random() % 20 * 4;
      // Staying below NextPn keeps the ACK legal, since it then covers no packet that was never
      // sent.
      const uint64_t acked = random() % sim.Server->GetSpace(qelApplication).NextPn;
      const bool fin = random() % 4 == 0;
      const uint64_t type = Types[random() % std::size(Types)];
      // Pieces of "abc" at offsets 0, 3, 6 or 9 agree wherever they repeat. A FIN goes only with
      // offset 9, so the final size is 12, the same as in a reset, and random order cannot produce
      // a contradiction.
      SendToServer(sim, Encode({.FrameType = type,
                                .AckRanges = {{acked / 2, acked}},
                                .StreamId = id,
                                .Offset = fin ? 9 : random() % 4 * 3,
                                .Fin = fin,
                                .Data = kiv::AsBytes("abc"),
                                .Value = type == qftResetStream ? 12 : random() % 20'000,
                                .SequenceNumber = random() % 2}));
      uint64_t code = 0;
      sim.Server->StreamReset(random() % 20 * 4, code);
      sim.Server->WriteStream(random() % 20 * 4, TBytes(random() % 3000), random() % 2);
      // Steps of less than 20 ms let ACK and loss timers fall between the frames.
      sim.Server->HandleTimeout(sim.Now += random() % (20 * Ms));
      Drain(sim, sim.Server);
    }
    // A close also ends the loop above early, and its code and reason appear here.
    EXPECT_EQ(sim.Server.Closure(), "0 ");
  }
}

}  // namespace
}  // namespace kivquic
