// Acknowledgements, loss detection and congestion control (RFC 9002). Nothing here reads a clock or sends
// anything, and each object is for one thread at a time.

#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <kivquic/frames.h>

namespace kivquic {

// The packets received in one packet number space, and when to acknowledge them.
class TQuicAckTracker {
 public:
  // Also true for a packet that is older than the QuicMaxAckRanges ranges that are remembered.
  bool IsDuplicate(uint64_t packetNumber) const {
    return packetNumber < FFloor || FReceived.Contains(packetNumber);
  }

  void OnPacket(uint64_t packetNumber, bool ackEliciting, bool immediate, uint64_t now, uint64_t maxAckDelay);

  bool HasNewPackets() const { return FHasNew; }
  uint64_t AckDeadline() const { return FAckDeadline; }
  bool AckDue(uint64_t now) const { return FAckDeadline != 0 && now >= FAckDeadline; }

  // Whether one of the last `count` packet numbers up to the largest received is missing.
  bool RecentlyMissed(uint64_t count) const {
    return FReceived.GetCount() > 1 && FReceived.Ranges().back().Length() < count;
  }
  // Makes a delayed acknowledgement due now.
  void Hasten(uint64_t now) { FAckDeadline = std::min(FAckDeadline, now); }

  // The ACK for all that was received. It stays due until OnAckSent.
  TQuicFrame BuildFrame(uint64_t now, uint64_t ackDelayExponent) const;
  void OnAckSent();

 private:
  TQuicRangeSet FReceived;
  uint64_t FFloor = 0;
  uint64_t FLargestRecvTime = 0;
  uint64_t FAckDeadline = 0;
  bool FHasNew = false;
};

struct TQuicRttEstimator {
  uint64_t LatestRtt = 0;
  uint64_t SmoothedRtt = 333'000;
  uint64_t RttVar = 166'500;
  uint64_t MinRtt = 0;
  bool HasSample = false;

  void Update(uint64_t latest, uint64_t ackDelay, bool applyAckDelay, uint64_t maxAckDelay);

  // The probe timeout without back-off, and without the peer's delay.
  uint64_t PtoBase() const;
};

// Is told the fate of every packet that counts as in flight.
class IQuicCongestionControl {
 public:
  virtual ~IQuicCongestionControl() = default;
  virtual void OnPacketSent(uint64_t bytes) = 0;
  virtual void OnPacketAcked(uint64_t bytes, uint64_t timeSent) = 0;
  virtual void OnPacketsLost(uint64_t bytes, uint64_t newestTimeSent, uint64_t now, bool persistent) = 0;
  virtual void OnPacketDiscarded(uint64_t bytes) = 0;
};

class TQuicNewReno final : public IQuicCongestionControl {
 public:
  // The window stops growing here.
  static constexpr uint64_t MaxWindow = 0x7fffffff;

  explicit TQuicNewReno(uint64_t maxDatagramSize);

  void OnPacketSent(uint64_t bytes) override {
    FBytesInFlight += bytes;
    FMaySendOne = false;
  }
  void OnPacketAcked(uint64_t bytes, uint64_t timeSent) override;
  void OnPacketsLost(uint64_t bytes, uint64_t newestTimeSent, uint64_t now, bool persistent) override;
  void OnPacketDiscarded(uint64_t bytes) override { FBytesInFlight -= bytes; }

  // On entering recovery, one packet may go beyond the window, so that what was lost is sent again at once
  // (RFC 9002, section 7.3.2).
  bool CanSend(uint64_t bytes) const { return FMaySendOne || FBytesInFlight + bytes <= FWindow; }
  uint64_t BytesInFlight() const { return FBytesInFlight; }
  uint64_t CongestionWindow() const { return FWindow; }
  uint64_t SsThresh() const { return FSsThresh; }

 private:
  bool SentBeforeRecovery(uint64_t timeSent) const { return FRecoveryStart && timeSent <= *FRecoveryStart; }

  uint64_t FMaxDatagramSize;
  uint64_t FWindow;
  uint64_t FBytesInFlight = 0;
  uint64_t FSsThresh = MaxWindow;
  std::optional<uint64_t> FRecoveryStart;
  bool FMaySendOne = false;
};

struct TQuicSentPacket {
  uint64_t PacketNumber = 0;
  uint64_t TimeSent = 0;
  size_t Size = 0;
  bool AckEliciting = false;
  bool InFlight = false;  // Counts for congestion control, as every ack-eliciting packet does.

  // Those whose fate matters. STREAM and CRYPTO frames have no Data, and its length in Value.
  TQuicFrameArray Frames;
};
using TQuicSentPackets = std::vector<TQuicSentPacket>;

struct TQuicAckResult {
  TQuicSentPackets Acked;
  TQuicSentPackets Lost;
};

// At that level, either probes are to be sent or packets were found to be lost.
struct TQuicTimeoutResult {
  TQuicEncryptionLevel Level = qelInitial;
  bool IsProbe = false;
  TQuicSentPackets Lost;
};

// Keeps the sent packets of the three spaces until they are acknowledged or lost, and runs the timer for
// both.
class TQuicLossDetector {
 public:
  // It borrows the controller.
  explicit TQuicLossDetector(IQuicCongestionControl& controller) : FController(controller) {}

  // The packet numbers of a level must ascend.
  void OnPacketSent(TQuicEncryptionLevel level, TQuicSentPacket packet, uint64_t now);

  // Raises EQuicError if the frame names a packet that was never sent.
  TQuicAckResult OnAckReceived(TQuicEncryptionLevel level, const TQuicFrame& ack, uint64_t ackDelayExponent,
                               uint64_t now);

  // To be called once TimerDeadline, if it is not 0, has come.
  TQuicTimeoutResult OnTimeout(uint64_t now);
  uint64_t TimerDeadline() const { return FTimerDeadline; }

  // To be called after a change to the public members.
  void UpdateTimer(uint64_t now);

  // Forgets the packets of a level, without a signal of congestion.
  void DiscardSpace(TQuicEncryptionLevel level);

  const TQuicRttEstimator& Rtt() const { return FRtt; }
  unsigned PtoCount() const { return FPtoCount; }
  uint64_t PtoDuration() const;

  // -1 for none.
  int64_t LargestAcked(TQuicEncryptionLevel level) const { return FSpaces[level].LargestAcked; }

  const std::deque<TQuicSentPacket>& SentPackets(TQuicEncryptionLevel level) const {
    return FSpaces[level].Sent;
  }

  // The first ack-eliciting one among those, or null.
  const TQuicSentPacket* OldestUnacked(TQuicEncryptionLevel level) const;
  bool AckElicitingInFlight(TQuicEncryptionLevel level) const { return FSpaces[level].AckElicitingCount > 0; }
  bool AnyAckElicitingInFlight() const;

  // What the connection keeps current.
  uint64_t MaxAckDelay = 25'000;
  bool HandshakeConfirmed = false;
  bool HasHandshakeKeys = false;
  bool PeerAddressValidated = false;
  bool AmplificationBlocked = false;

 private:
  struct TSpace {
    // Moves out those of the packets up to LargestAcked that `matches`, which sees them in order, picks.
    template <class TPredicate>
    TQuicSentPackets Take(TPredicate matches);

    std::deque<TQuicSentPacket> Sent;
    size_t AckElicitingCount = 0;
    uint64_t LastAckElicitingTime = 0;
    int64_t LargestAcked = -1;
    int64_t LargestSent = -1;
    uint64_t LossTime = 0;
  };

  struct TTimer {
    uint64_t Time = 0;
    TQuicEncryptionLevel Level = qelInitial;
  };

  void ForgetAckOnlyPackets(TSpace& space);
  void SampleRtt(const TQuicSentPacket& largest, uint64_t ackDelay, uint64_t now);
  TQuicSentPackets DetectLost(TQuicEncryptionLevel level, uint64_t now);
  void ReportLost(const TQuicSentPackets& lost, uint64_t now);
  bool IsPersistent(const TQuicSentPackets& lost) const;
  TTimer EarliestLossTime() const;
  TTimer PtoTime(uint64_t now) const;

  IQuicCongestionControl& FController;
  TQuicPerLevel<TSpace> FSpaces;
  TQuicRttEstimator FRtt;
  uint64_t FFirstRttSampleTime = 0;
  uint64_t FTimerDeadline = 0;
  unsigned FPtoCount = 0;
};

}  // namespace kivquic
