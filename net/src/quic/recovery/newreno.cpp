// RFC 9002, section 7.

#include <algorithm>

#include <kivquic/recovery.h>

namespace kivquic {

// The start window is ten datagrams capped at 14720 bytes, yet at least two datagrams: 1200 gives
// 12000, 1500 gives 14720 and 9000 gives 18000.
TQuicNewReno::TQuicNewReno(uint64_t maxDatagramSize)
    : FMaxDatagramSize(maxDatagramSize),
      FWindow(std::max(std::min<uint64_t>(10 * maxDatagramSize, 14720), 2 * maxDatagramSize)) {}

void TQuicNewReno::OnPacketAcked(uint64_t bytes, uint64_t timeSent) {
  FBytesInFlight -= bytes;
  if (SentBeforeRecovery(timeSent)) return;
  // At or above the threshold a full window of ACKs adds about one datagram: with datagrams of
  // 1200, 1200 acknowledged bytes at a window of 12000 add 120.
  const uint64_t growth = FWindow < FSsThresh ? bytes : bytes * FMaxDatagramSize / FWindow;
  FWindow = std::min(FWindow + growth, MaxWindow);
}

void TQuicNewReno::OnPacketsLost(uint64_t bytes, uint64_t newestTimeSent, uint64_t now, bool persistent) {
  FBytesInFlight -= bytes;
  const uint64_t minWindow = 2 * FMaxDatagramSize;
  if (persistent) {
    FWindow = minWindow;
    FRecoveryStart.reset();
  } else if (!SentBeforeRecovery(newestTimeSent)) {
    // Recovery starts now, so further losses among packets sent earlier do not halve the window
    // again.
    FRecoveryStart = now;
    FSsThresh = FWindow / 2;
    FWindow = std::max(FSsThresh, minWindow);
    FMaySendOne = true;
  }
}

}  // namespace kivquic
