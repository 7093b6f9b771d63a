/*
 * These tests drive the acknowledgement tracker, the RTT estimator, the congestion controller and
 * the loss detector directly, with packet numbers and times passed in by hand. No socket or real
 * clock is involved, so each expected value follows from the calls before it. The loss detector
 * tests share a fixture that numbers packets itself and joins the detector to a congestion
 * controller, whose window and bytes in flight show the effect of losses.
 */
#include <kivquic/recovery.h>

#include "quic/support.h"

namespace kivquic {
namespace {

// Times are in microseconds.
constexpr uint64_t Ms = 1000;

TEST(QuicAckTracker, DelaysOnlyASinglePacketThatCameInOrder) {
  TQuicAckTracker acks;
  acks.OnPacket(0, true, false, 10 * Ms, 25 * Ms);
  EXPECT_EQ(acks.AckDeadline(), 35 * Ms);
  // A second packet that asks for an acknowledgement ends the delay at once. The largest came at
  // 11 ms and the frame is built at 19 ms, so 8000 microseconds shifted right by 3 give 1000.
  acks.OnPacket(1, true, false, 11 * Ms, 25 * Ms);
  EXPECT_TRUE(acks.AckDue(11 * Ms));
  EXPECT_EQ(acks.BuildFrame(19 * Ms, 3).AckDelay, Ms);
  acks.OnAckSent();

  // Packet 3 asks for no acknowledgement and so sets no deadline. Packet 2 then arrives below the
  // largest, which makes one due immediately.
  acks.OnPacket(3, false, false, 20 * Ms, 25 * Ms);
  EXPECT_EQ(acks.AckDeadline(), 0u);
  acks.OnPacket(2, true, false, 20 * Ms, 25 * Ms);
  EXPECT_TRUE(acks.AckDue(20 * Ms));
}

TEST(QuicAckTracker, TakesWhatItHasForgottenForDuplicates) {
  TQuicAckTracker acks;
  // The even numbers form 34 separate ranges, more than are kept, so the lowest are dropped. 1
  // lies below what remains and counts as seen, while 5 lies in a gap that is still known.
  for (uint64_t number = 0; number <= 66; number += 2) acks.OnPacket(number, true, false, Ms, Ms);
  EXPECT_EQ(acks.BuildFrame(Ms, 3).AckRanges.size(), QuicMaxAckRanges);
  EXPECT_TRUE(acks.IsDuplicate(1));
  EXPECT_FALSE(acks.IsDuplicate(5));
}

TEST(QuicAckTracker, RemembersAMissingPacketForSoManyArrivals) {
  const struct {
    uint64_t Gap;  // The missing packet number; 0 for none.
    uint64_t Largest;
    bool Missed;
  } cases[] = {{0, 100, false}, {10, 11, true}, {10, 73, true}, {10, 74, false}, {90, 100, true}};
  for (const auto& c : cases) {
    TQuicAckTracker acks;
    for (uint64_t number = 1; number <= c.Largest; ++number) {
      if (number != c.Gap) acks.OnPacket(number, true, false, Ms, Ms);
    }
    EXPECT_EQ(acks.RecentlyMissed(64), c.Missed) << c.Gap << " " << c.Largest;
  }
}

TEST(QuicRtt, DiscountsThePeersDelayButNeverBelowTheMinimum) {
  TQuicRttEstimator rtt;
  // Before any sample, 333 ms plus four times 166.5 ms. The first sample of 40 ms gives 40 + 4 *
  // 20 = 120.
  EXPECT_EQ(rtt.PtoBase(), 999 * Ms);
  rtt.Update(40 * Ms, 0, true, 25 * Ms);
  EXPECT_EQ(rtt.PtoBase(), 120 * Ms);
  // The claimed 90 ms is capped at 25, so the sample counts as 65 - 25 = 40.
  rtt.Update(65 * Ms, 90 * Ms, true, 25 * Ms);
  EXPECT_EQ(rtt.SmoothedRtt, 40 * Ms);
  // Taking off 20 would leave 28, below the minimum of 40, so the full 48 counts: (7 * 40 + 48) /
  // 8 = 41.
  rtt.Update(48 * Ms, 20 * Ms, true, 25 * Ms);
  EXPECT_EQ(rtt.SmoothedRtt, 41 * Ms);
}

TEST(QuicNewReno, HalvesOnceForEachRoundOfLosses) {
  TQuicNewReno reno(1200);
  reno.OnPacketSent(12000);
  EXPECT_FALSE(reno.CanSend(1));
  reno.OnPacketsLost(1200, 1, 10, false);
  // Packet 2 belongs to the same round as packet 1, so the window is halved only once, from 12000
  // to 6000. Packet 3 does not grow it either. Packet 11 ends recovery and adds 1200 * 1200 / 6000
  // = 240.
  reno.OnPacketsLost(1200, 2, 11, false);
  reno.OnPacketAcked(1200, 3);
  EXPECT_EQ(reno.CongestionWindow(), 6000u);
  reno.OnPacketAcked(1200, 11);
  EXPECT_EQ(reno.CongestionWindow(), 6240u);
}

TEST(QuicNewReno, EnteringRecoveryLetsOnePacketGoBeyondTheWindow) {
  TQuicNewReno reno(1200);
  reno.OnPacketSent(12000);
  reno.OnPacketsLost(1200, 1, 10, false);
  // 10800 bytes are in flight against a window of 6000, yet one packet may go. The later loss
  // falls in the same recovery and grants no other.
  EXPECT_TRUE(reno.CanSend(1200));
  reno.OnPacketSent(1200);
  EXPECT_FALSE(reno.CanSend(1200));
  reno.OnPacketsLost(1200, 2, 11, false);
  EXPECT_FALSE(reno.CanSend(1200));
}

TEST(QuicNewReno, CanStillSendAfterThreeGibibytesWithoutLoss) {
  TQuicNewReno reno(1200);
  for (uint64_t bytes = 0; bytes < uint64_t{3} << 30; bytes += 1200) {
    reno.OnPacketSent(1200);
    reno.OnPacketAcked(1200, 1);
  }
  EXPECT_EQ(reno.CongestionWindow(), TQuicNewReno::MaxWindow);
  EXPECT_TRUE(reno.CanSend(1200));
}

class QuicLossDetector : public testing::Test {
 protected:
  QuicLossDetector() { Detector.HandshakeConfirmed = Detector.PeerAddressValidated = true; }

  void Send(uint64_t now, bool ackEliciting = true) {
    Detector.OnPacketSent(
        qelApplication,
        {.PacketNumber = NextNumber++, .Size = 1200, .AckEliciting = ackEliciting, .InFlight = ackEliciting},
        now);
  }

  TQuicAckResult Ack(uint64_t number, uint64_t now, uint64_t delay = 0) {
    return Detector.OnAckReceived(
        qelApplication, {.FrameType = qftAck, .AckRanges = {{number, number}}, .AckDelay = delay}, 20, now);
  }

  TQuicNewReno Reno{1200};
  TQuicLossDetector Detector{Reno};
  uint64_t NextNumber = 0;
};

TEST_F(QuicLossDetector, DeclaresLossesByCountAndThenByTime) {
  for (int i = 0; i < 5; ++i) Send(Ms);
  EXPECT_EQ(ErrorOf([&] { Ack(5, 81 * Ms); }), "a ACK of an unsent packet");
  // Packets 0 and 1 are at least three behind 4. Packets 2 and 3 wait for 9/8 of the 80 ms RTT
  // after their sending: 1 + 90 = 91 ms.
  EXPECT_EQ(Ack(4, 81 * Ms).Lost.size(), 2u);
  EXPECT_EQ(Detector.TimerDeadline(), 91 * Ms);
  EXPECT_EQ(Detector.OnTimeout(91 * Ms).Lost.size(), 2u);
  EXPECT_EQ(Reno.BytesInFlight(), 0u);
  EXPECT_EQ(Detector.TimerDeadline(), 0u);
}

TEST_F(QuicLossDetector, ALongOutageCollapsesTheWindow) {
  Send(Ms);
  Ack(0, 11 * Ms);
  for (const uint64_t time : {20, 100, 200, 400}) Send(time * Ms);
  // The lost packets span 20 to 200 ms, long enough for persistent congestion, so the window falls
  // to two packets. With the threshold at its maximum, it grows again by slow start.
  Ack(4, 410 * Ms);
  EXPECT_EQ(Reno.CongestionWindow(), 2400u);
  EXPECT_EQ(Reno.SsThresh(), TQuicNewReno::MaxWindow);
}

TEST_F(QuicLossDetector, NeitherAHugeAckDelayNorTheBackOffWraps) {
  for (int i = 0; i < 3; ++i) Send(Ms);
  Ack(0, 41 * Ms);
  // The raw sample is 65 ms. The average stays at 40 only if exactly 25 ms are taken off, however
  // large the claim.
  Ack(1, 66 * Ms, uint64_t{1} << 44);
  EXPECT_EQ(Detector.Rtt().SmoothedRtt, 40 * Ms);

  // Packet 2 stays unacknowledged, so each timeout is a probe. A hundred unbounded doublings would
  // overflow 64 bits and move the deadline backwards.
  for (int i = 0; i < 100; ++i) {
    const uint64_t deadline = Detector.TimerDeadline();
    EXPECT_TRUE(Detector.OnTimeout(deadline).IsProbe);
    ASSERT_GE(Detector.TimerDeadline(), deadline);
  }
}

TEST_F(QuicLossDetector, ApplicationPacketsSetNoTimerBeforeConfirmation) {
  Detector.HandshakeConfirmed = false;
  Send(Ms);
  EXPECT_EQ(Detector.TimerDeadline(), 0u);
}

TEST_F(QuicLossDetector, AcksThatAreNeverAcknowledgedDoNotPileUp) {
  Send(Ms);
  for (int i = 0; i < 5000; ++i) Send(Ms, false);
  // Only packets that ask for no acknowledgement are forgotten. The extra one is packet 0, which
  // must stay tracked.
  EXPECT_LE(Detector.SentPackets(qelApplication).size(), QuicMaxAckOnlyPackets + 1);
  EXPECT_EQ(Detector.OldestUnacked(qelApplication)->PacketNumber, 0u);
}

}  // namespace
}  // namespace kivquic
