// Two connections with real TLS, on a seeded, unreliable link and a clock that jumps from event to event.

#pragma once

#include <functional>
#include <map>
#include <set>

#include <kivquic/endpoint.h>
#include <kivquic/openssl.h>

#include "quic/fixtures.h"
#include "quic/support.h"

namespace kivquic {

inline constexpr uint64_t Ms = 1000;
inline constexpr uint64_t Seconds = 1000 * Ms;

// A datagram that the sender's peer will take: a 1-RTT or Initial packet with any payload, under the next
// number.
TBytes Forge(TQuicConnection& sender, TByteSpan payload, TQuicEncryptionLevel level = qelApplication);

// Initial datagrams with more CRYPTO data after the ClientHello than a server holds.
std::vector<TBytes> ForgeCryptoFlood(TQuicConnection& client);

// One side, with an application that reads whatever arrives.
class TSimulatedPeer final : private IQuicConnectionEvents {
 public:
  explicit TSimulatedPeer(TQuicTLSConfig tls) : Tls(std::move(tls)) {}

  TQuicConnection* operator->() { return Conn.get(); }

  // Makes the TLS session for a connection.
  TQuicConnectionConfig Config(bool isServer);

  // Opens a stream and writes the text to it.
  uint64_t Send(std::string_view text, bool fin = true);

  std::string Closure() const { return Describe(Conn->CloseCode(), Conn->CloseReason()); }

  // Settings.
  TQuicTLSConfig Tls;
  TQuicTransportParams Params = QuicDefaultEndpointParams();
  std::shared_ptr<TQuicOpenSSLContext> Context;  // A server resumes only the sessions of its own.
  std::function<void(std::optional<TQuicTransportParams>&)> ChangePeerParams;  // On their way out of TLS.
  bool Reads = true;

  TBytes Ticket;  // To resume, and then the latest.
  std::map<uint64_t, std::string> Received;
  std::set<uint64_t> Finished;
  std::set<uint64_t> Early;
  size_t BytesSent = 0;
  size_t BytesReceived = 0;
  std::vector<size_t> DatagramSizes;  // Of those sent.

  std::unique_ptr<IQuicTls> Session;
  std::unique_ptr<TQuicConnection> Conn;

 private:
  void QuicHandshakeComplete(TQuicConnection&) override {}
  void QuicStreamData(TQuicConnection& connection, uint64_t streamId) override;
  void QuicConnectionClosed(TQuicConnection&) override {}
  void QuicSessionTicket(TQuicConnection&, TByteSpan ticket) override { Ticket = QuicBytesOf(ticket); }
};

// It fails the test if a datagram is too large, a client's Initial too small, or a server too eager.
class TSimulation {
 public:
  // Creates the client. The server comes with the first datagram that reaches it.
  void Start();

  // False if the time ran out, or nothing more can happen.
  bool RunUntil(const std::function<bool()>& done, uint64_t duration = 600 * Seconds);
  void RunFor(uint64_t duration);

  // Starts, and answers whether both sides are established once the link has fallen quiet.
  bool Connect();

  TSimulatedPeer Client{ClientTls()};
  TSimulatedPeer Server{ServerTls()};
  uint64_t Now = Seconds;

  uint64_t Delay = 10 * Ms;
  uint64_t Jitter = 0;
  unsigned LossPercent = 0;
  unsigned DuplicatePercent = 0;
  std::mt19937 Random;

 private:
  void Transmit(TSimulatedPeer& sender, TSimulatedPeer& receiver);
  void Deliver(TSimulatedPeer& receiver, const TBytes& datagram);
  uint64_t NextEvent() const;

  std::multimap<uint64_t, std::pair<TSimulatedPeer*, TBytes>> FInFlight;  // By the time of arrival.
  bool FClientValidated = false;
};

}  // namespace kivquic
