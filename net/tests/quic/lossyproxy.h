// A UDP relay on the loopback interface that drops a share of the datagrams, for measuring under loss.

#pragma once

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include <kivquic/udp.h>

#include "quic/endpoint/socket.h"

namespace kivquic {

class TLossyProxy {
 public:
  // Relays between one client, which writes to Port(), and the server at `serverPort`. Each datagram of a
  // direction with loss is dropped with the probability `lossRate`, drawn from a seeded generator.
  TLossyProxy(uint16_t serverPort, double lossRate, bool bothWays = true);
  ~TLossyProxy();
  TLossyProxy(const TLossyProxy&) = delete;
  TLossyProxy& operator=(const TLossyProxy&) = delete;

  uint16_t Port() const { return FFront.Port(); }

  // Datagrams relayed and dropped so far, both ways.
  size_t Relayed() const { return FRelayed; }
  size_t Dropped() const { return FDropped; }

 private:
  void Relay(TQuicSocket& from, TQuicSocket& to, bool fromClient, bool lossy, const std::stop_token& stop);

  TQuicSocket FFront;
  TQuicSocket FBack;
  const TQuicAddress FServer;
  const double FLossRate;
  std::mutex FLock;  // Guards the two below.
  TQuicAddress FClient;
  std::minstd_rand FRandom{24};
  std::atomic<size_t> FRelayed = 0;
  std::atomic<size_t> FDropped = 0;
  std::jthread FToServer;
  std::jthread FToClient;
};

}  // namespace kivquic
