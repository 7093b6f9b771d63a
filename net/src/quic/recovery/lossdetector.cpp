// RFC 9002, sections 5 and 6. A packet is lost once a later one is acknowledged and it trails that by enough
// packets or enough time. When nothing is acknowledged at all, probes go out at doubling intervals.

#include <algorithm>

#include <kivquic/recovery.h>

namespace kivquic {
namespace {

constexpr uint64_t Granularity = 1000;
constexpr int64_t PacketThreshold = 3;
constexpr uint64_t PersistentCongestionThreshold = 3;

// Saturates at centuries, far enough below the end of the type for sums and small multiples.
uint64_t ScaleUp(uint64_t duration, uint64_t shift) {
  constexpr unsigned MaxBits = 54;
  constexpr uint64_t Longest = uint64_t{1} << MaxBits;
  // The cap keeps the shift below the width of the type, and comparing with Longest shifted down
  // avoids overflow: for a shift of 10, any duration above 2^44 gives 2^54.
  shift = std::min<uint64_t>(shift, MaxBits);
  return duration > Longest >> shift ? Longest : duration << shift;
}

}  // namespace

// After a first sample of 100, the smoothed value is 100 and the variation 50. A second of 140
// with an applied delay of 20 is adjusted to 120, which makes them 102 and 42. The variation is
// updated first, because it measures the distance from the old smoothed value.
void TQuicRttEstimator::Update(uint64_t latest, uint64_t ackDelay, bool applyAckDelay, uint64_t maxAckDelay) {
  LatestRtt = latest;
  if (!HasSample) {
    MinRtt = SmoothedRtt = latest;
    RttVar = latest / 2;
    HasSample = true;
    return;
  }
  MinRtt = std::min(MinRtt, latest);
  const uint64_t delay = applyAckDelay ? std::min(ackDelay, maxAckDelay) : 0;
  // The peer's delay is its own claim, so it is not subtracted where that would go below the
  // smallest RTT seen.
  const uint64_t adjusted = latest >= MinRtt + delay ? latest - delay : latest;
  const uint64_t deviation = std::max(SmoothedRtt, adjusted) - std::min(SmoothedRtt, adjusted);
  RttVar = (3 * RttVar + deviation) / 4;
  SmoothedRtt = (7 * SmoothedRtt + adjusted) / 8;
}

// The margin has a lower bound, so that a perfectly steady RTT does not let the probe fire just as
// the ACK is due.
uint64_t TQuicRttEstimator::PtoBase() const { return SmoothedRtt + std::max(4 * RttVar, Granularity); }

template <class TPredicate>
TQuicSentPackets TQuicLossDetector::TSpace::Take(TPredicate matches) {
  TQuicSentPackets taken;
  auto kept = Sent.begin();
  auto next = Sent.begin();
  // This relies on Sent being in order of packet number, and calls the predicate once for each
  // packet in that order. With 1 to 5 sent, 4 the largest acknowledged, and 1 and 3 matching, it
  // returns 1 and 3 and keeps 2, 4 and 5. The gap of moved-out entries between `kept` and `next`
  // is then erased.
  for (; next != Sent.end() && std::cmp_less_equal(next->PacketNumber, LargestAcked); ++next) {
    if (matches(*next)) {
      AckElicitingCount -= next->AckEliciting;
      taken.push_back(std::move(*next));
    } else {
      std::iter_swap(kept++, next);
    }
  }
  Sent.erase(kept, next);
  return taken;
}

void TQuicLossDetector::OnPacketSent(TQuicEncryptionLevel level, TQuicSentPacket packet, uint64_t now) {
  TSpace& space = FSpaces[level];
  // The difference is the number of packets that elicit no ACK. Without this limit, an endpoint
  // that sends little else would pile them up.
  if (space.Sent.size() - space.AckElicitingCount >= QuicMaxAckOnlyPackets) ForgetAckOnlyPackets(space);

  packet.TimeSent = now;
  space.LargestSent = static_cast<int64_t>(packet.PacketNumber);
  space.AckElicitingCount += packet.AckEliciting;
  if (packet.AckEliciting) space.LastAckElicitingTime = now;
  if (packet.InFlight) FController.OnPacketSent(packet.Size);
  space.Sent.push_back(std::move(packet));
  UpdateTimer(now);
}

// Nothing obliges the peer to acknowledge these, and all that they could give is one more RTT sample.
void TQuicLossDetector::ForgetAckOnlyPackets(TSpace& space) {
  std::erase_if(space.Sent, [&](const TQuicSentPacket& packet) {
    // These bytes leave the flight as neither acknowledged nor lost; otherwise they would take up
    // the congestion window for good.
    if (!packet.AckEliciting && packet.InFlight) FController.OnPacketDiscarded(packet.Size);
    return !packet.AckEliciting;
  });
}

TQuicAckResult TQuicLossDetector::OnAckReceived(TQuicEncryptionLevel level, const TQuicFrame& ack,
                                                uint64_t ackDelayExponent, uint64_t now) {
  TSpace& space = FSpaces[level];
  // The frame must have at least one range, and its ranges must run from the highest to the
  // lowest.
  const uint64_t largest = ack.AckRanges.front().High;
  if (std::cmp_greater(largest, space.LargestSent))
    throw EQuicError(qecProtocolViolation, "ACK of an unsent packet", ack.FrameType);
  // ACKs can arrive out of order, so an older one must not move this back.
  space.LargestAcked = std::max(space.LargestAcked, static_cast<int64_t>(largest));

  TQuicAckResult result;
  // Ranges and packets are both walked upwards, so one pass is enough. With ranges 7 to 9 and 2 to
  // 4, packet 3 matches the second, 5 moves on to the first without matching, and 8 matches it.
  auto range = ack.AckRanges.rbegin();
  result.Acked = space.Take([&](const TQuicSentPacket& packet) {
    while (range != ack.AckRanges.rend() && range->High < packet.PacketNumber) ++range;
    return range != ack.AckRanges.rend() && range->Low <= packet.PacketNumber;
  });
  if (result.Acked.empty()) return result;

  for (const TQuicSentPacket& packet : result.Acked) {
    if (packet.InFlight) FController.OnPacketAcked(packet.Size, packet.TimeSent);
  }
  // Only an ACK that newly covers its largest packet gives a sample. An older packet may have been
  // received long before the ACK was sent, which would make the RTT look too long.
  if (result.Acked.back().PacketNumber == largest &&
      std::ranges::any_of(result.Acked, &TQuicSentPacket::AckEliciting)) {
    SampleRtt(result.Acked.back(), level == qelApplication ? ScaleUp(ack.AckDelay, ackDelayExponent) : 0,
              now);
  }
  // Loss detection follows the RTT sample so as to use it, and the probe count is reset before the
  // timer is set, so that the new timeout is not a doubled one.
  result.Lost = DetectLost(level, now);
  if (PeerAddressValidated) FPtoCount = 0;
  UpdateTimer(now);
  return result;
}

void TQuicLossDetector::SampleRtt(const TQuicSentPacket& largest, uint64_t ackDelay, uint64_t now) {
  // This has to precede Update, which sets HasSample.
  if (!FRtt.HasSample) FFirstRttSampleTime = now;
  FRtt.Update(now - largest.TimeSent, ackDelay, HandshakeConfirmed, MaxAckDelay);
}

TQuicSentPackets TQuicLossDetector::DetectLost(TQuicEncryptionLevel level, uint64_t now) {
  TSpace& space = FSpaces[level];
  // If the latest RTT is 80,000 and the smoothed one 64,000, a packet may trail for 90,000.
  const uint64_t lossDelay = std::max(std::max(FRtt.LatestRtt, FRtt.SmoothedRtt) * 9 / 8, Granularity);
  space.LossTime = 0;
  TQuicSentPackets lost = space.Take([&](const TQuicSentPacket& packet) {
    const uint64_t lossTime = packet.TimeSent + lossDelay;
    // With 10 the largest acknowledged, packets up to 7 are lost by count, while 8 and 9 are lost
    // only once their time is up.
    if (now >= lossTime || std::cmp_less_equal(packet.PacketNumber, space.LargestAcked - PacketThreshold))
      return true;
    // Send times rise with the packet numbers, so the first packet kept is the first to fall due.
    if (space.LossTime == 0) space.LossTime = lossTime;
    return false;
  });
  ReportLost(lost, now);
  return lost;
}

void TQuicLossDetector::ReportLost(const TQuicSentPackets& lost, uint64_t now) {
  uint64_t bytes = 0;
  uint64_t newestTimeSent = 0;
  for (const TQuicSentPacket& packet : lost) {
    if (!packet.InFlight) continue;
    bytes += packet.Size;
    // The list is in order of sending, so the last one assigned is the newest.
    newestTimeSent = packet.TimeSent;
  }
  if (bytes > 0) FController.OnPacketsLost(bytes, newestTimeSent, now, IsPersistent(lost));
}

// Whether an unbroken run of the packets spans several probe timeouts (RFC 9002, section 7.6).
bool TQuicLossDetector::IsPersistent(const TQuicSentPackets& lost) const {
  if (!FRtt.HasSample) return false;
  const uint64_t duration = PersistentCongestionThreshold * (FRtt.PtoBase() + MaxAckDelay);
  const TQuicSentPacket* runStart = nullptr;
  for (size_t i = 0; i < lost.size(); ++i) {
    // A gap in the numbers means that a packet between them was not found lost here, which breaks
    // the run. Packets that elicit no ACK neither start nor end a run, but do not break it either.
    if (i > 0 && lost[i].PacketNumber != lost[i - 1].PacketNumber + 1) runStart = nullptr;
    if (!lost[i].AckEliciting || lost[i].TimeSent < FFirstRttSampleTime) continue;
    if (!runStart) runStart = &lost[i];
    if (lost[i].TimeSent - runStart->TimeSent >= duration) return true;
  }
  return false;
}

uint64_t TQuicLossDetector::PtoDuration() const { return ScaleUp(FRtt.PtoBase(), FPtoCount); }

TQuicLossDetector::TTimer TQuicLossDetector::EarliestLossTime() const {
  TTimer earliest;
  for (const TQuicEncryptionLevel level : QuicLevels) {
    const uint64_t time = FSpaces[level].LossTime;
    if (time != 0 && (earliest.Time == 0 || time < earliest.Time)) earliest = {time, level};
  }
  return earliest;
}

TQuicLossDetector::TTimer TQuicLossDetector::PtoTime(uint64_t now) const {
  // A client keeps probing, since a server that has not validated its address may be unable to send
  // (RFC 9002, section 6.2.2.1). Early data in flight is no help, as it sets no timer.
  const bool handshakeInFlight = AckElicitingInFlight(qelInitial) || AckElicitingInFlight(qelHandshake);
  // With nothing of the handshake in flight there is no send time to count from, so the timeout
  // runs from now.
  if (!PeerAddressValidated && !handshakeInFlight)
    return {now + PtoDuration(), HasHandshakeKeys ? qelHandshake : qelInitial};

  TTimer earliest;
  for (const TQuicEncryptionLevel level : QuicLevels) {
    // Application data sets no probe timer until the handshake is confirmed, as the peer may not
    // yet be able to acknowledge it.
    if (!AckElicitingInFlight(level) || (level == qelApplication && !HandshakeConfirmed)) continue;
    const uint64_t peerDelay = level == qelApplication ? ScaleUp(MaxAckDelay, FPtoCount) : 0;
    const uint64_t time = FSpaces[level].LastAckElicitingTime + PtoDuration() + peerDelay;
    if (earliest.Time == 0 || time < earliest.Time) earliest = {time, level};
  }
  return earliest;
}

void TQuicLossDetector::UpdateTimer(uint64_t now) {
  FTimerDeadline = EarliestLossTime().Time;
  // A pending loss time takes precedence over a probe. While the amplification limit blocks
  // sending, a probe could not leave, so none is scheduled.
  if (FTimerDeadline != 0 || AmplificationBlocked) return;
  if (AnyAckElicitingInFlight() || !PeerAddressValidated) FTimerDeadline = PtoTime(now).Time;
}

TQuicTimeoutResult TQuicLossDetector::OnTimeout(uint64_t now) {
  TQuicTimeoutResult result;
  if (const TTimer loss = EarliestLossTime(); loss.Time != 0) {
    result = {.Level = loss.Level, .Lost = DetectLost(loss.Level, now)};
  } else {
    result = {.Level = PtoTime(now).Level, .IsProbe = true};
    // The count rises before the timer is set again, which doubles the next timeout: a base of 300
    // gives 300, 600, then 1,200.
    ++FPtoCount;
  }
  UpdateTimer(now);
  return result;
}

void TQuicLossDetector::DiscardSpace(TQuicEncryptionLevel level) {
  TSpace& space = FSpaces[level];
  for (const TQuicSentPacket& packet : space.Sent) {
    if (packet.InFlight) FController.OnPacketDiscarded(packet.Size);
  }
  // The largest numbers survive, so that a later ACK is still checked against what was really
  // sent.
  space = {.LargestAcked = space.LargestAcked, .LargestSent = space.LargestSent};
  FPtoCount = 0;
}

const TQuicSentPacket* TQuicLossDetector::OldestUnacked(TQuicEncryptionLevel level) const {
  if (!AckElicitingInFlight(level)) return nullptr;
  // The result of the search is used without a test for the end, which relies on the check above.
  // The pointer holds only until the list changes.
  return &*std::ranges::find_if(FSpaces[level].Sent, &TQuicSentPacket::AckEliciting);
}

bool TQuicLossDetector::AnyAckElicitingInFlight() const {
  return std::ranges::any_of(QuicLevels,
                             [&](TQuicEncryptionLevel level) { return AckElicitingInFlight(level); });
}

}  // namespace kivquic
