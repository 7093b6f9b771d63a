/*
 * Two threads each carry one direction: what arrives at the front socket goes to the server from
 * the back socket, and replies return the opposite way. The client's address is learned from its
 * datagrams, so it must speak first. The lock covers that address and the random generator, which
 * both threads use, while the counters are atomic.
 */
#include "quic/lossyproxy.h"

namespace kivquic {
namespace {

const char* const Loopback = "127.0.0.1";
constexpr int WaitInterval = 20;  // Milliseconds between looks at the stop request.

}  // namespace

// The threads are the last members, so they start once all they use is built, and are joined
// before any of it is destroyed.
TLossyProxy::TLossyProxy(uint16_t serverPort, double lossRate, bool bothWays)
    : FFront(TQuicAddress(Loopback, 0)),
      FBack(TQuicAddress(Loopback, 0)),
      FServer(Loopback, serverPort),
      FLossRate(lossRate),
      FToServer(
          [this, bothWays](const std::stop_token& stop) { Relay(FFront, FBack, true, bothWays, stop); }),
      FToClient([this](const std::stop_token& stop) { Relay(FBack, FFront, false, true, stop); }) {}

TLossyProxy::~TLossyProxy() {
  FToServer.request_stop();
  FToClient.request_stop();
  FFront.StopReceiving();
  FBack.StopReceiving();
}

void TLossyProxy::Relay(TQuicSocket& from, TQuicSocket& to, bool fromClient, bool lossy,
                        const std::stop_token& stop) {
  std::bernoulli_distribution drop(FLossRate);
  while (!stop.stop_requested()) {
    // The wait is short so that a stop request is noticed even when nothing arrives.
    if (!from.WaitReadable(WaitInterval)) continue;
    TQuicAddress sender;
    for (std::span<const TByteSpan> datagrams; !(datagrams = from.Receive(sender)).empty();) {
      TQuicAddress destination;
      {
        const std::scoped_lock lock(FLock);
        if (fromClient) FClient = sender;
        destination = fromClient ? FServer : FClient;
      }
      for (const TByteSpan datagram : datagrams) {
        bool dropped = false;
        if (lossy) {
          const std::scoped_lock lock(FLock);
          dropped = drop(FRandom);
        }
        if (dropped) {
          ++FDropped;
        } else {
          to.SendDatagram(destination, datagram);
          ++FRelayed;
        }
      }
    }
  }
}

}  // namespace kivquic
