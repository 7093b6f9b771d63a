/*
 * Runs a client or server on a background thread that polls the shared core until told to stop,
 * while the application's calls reach the same core under its lock. Open starts the thread,
 * StopThread ends and joins it, and only then may the core shut down. A client keeps its
 * connection in FConnection; a server hands each one to the caller.
 */
#include <kivquic/endpoint.h>

#include "quic/endpoint/core.h"

namespace kivquic {
namespace {

// Also the longest that a timer can be late which an application's call has set.
constexpr int PollInterval = 20;

}  // namespace

TQuicTransportParams QuicDefaultEndpointParams() {
  constexpr uint64_t MiB = 1024 * 1024;
  return {.MaxIdleTimeout = 30'000,
          .InitialMaxData = 4 * MiB,
          .InitialMaxStreamDataBidiLocal = MiB,
          .InitialMaxStreamDataBidiRemote = MiB,
          .InitialMaxStreamDataUni = MiB,
          .InitialMaxStreamsBidi = 100,
          .InitialMaxStreamsUni = 100};
}

TQuicEndpoint::TQuicEndpoint(bool isServer, const TQuicTLSConfig& tlsConfig,
                             const TQuicTransportParams& params)
    : FCore(std::make_shared<TQuicEndpointCore>(isServer, tlsConfig, params)) {}

TQuicEndpoint::~TQuicEndpoint() {
  StopThread();
  FCore->Shutdown();
}

uint16_t TQuicEndpoint::Port() const { return FCore->Port(); }

size_t TQuicEndpoint::ConnectionCount() const { return FCore->ConnectionCount(); }

void TQuicEndpoint::Open(const TQuicAddress& address) {
  FCore->Open(address);
  FThread = std::jthread([this](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      try {
        Poll(PollInterval);
      } catch (const std::exception& error) {
        // The loop goes on after an error, since an exception that left the thread's function
        // would terminate the process.
        FCore->AbortAll(error.what());
      }
    }
  });
}

void TQuicEndpoint::Poll(int timeout) { FCore->Poll(timeout); }

void TQuicEndpoint::StopThread() {
  if (!FThread.joinable()) return;
  // The request precedes the wake-up, so that the thread finds it as soon as Poll returns.
  FThread.request_stop();
  FCore->StopReceiving();
  FThread.join();
}

TQuicClient::TQuicClient(const TQuicTLSConfig& tlsConfig, const TQuicTransportParams& params)
    : TQuicEndpoint(false, tlsConfig, params) {}

// The thread must end before this class's members do, and they go ahead of the base destructor.
TQuicClient::~TQuicClient() { StopThread(); }

TQuicEndpointConnection* TQuicClient::Connect(std::string_view host, uint16_t port, int timeout,
                                              bool allowEarly) {
  const TQuicAddress server(host, port);
  Open(TQuicAddress(server.Family() == AF_INET ? "0.0.0.0" : "::", 0));
  {
    const TQuicLock lock = Core().Lock();
    const TQuicLinkPtr link = Core().Connect(server, SessionCache);
    FConnection = std::make_unique<TQuicEndpointConnection>(link);
    if (allowEarly && link->Conn().CanSendEarly()) return FConnection.get();
  }
  // This waits outside the block because waiting gives up just one level of the recursive lock.
  // Held twice, it would keep the polling thread out until the time-out.
  return FConnection->WaitHandshake(timeout) ? FConnection.get() : nullptr;
}

TQuicServer::TQuicServer(const TQuicTLSConfig& tlsConfig, const TQuicTransportParams& params)
    : TQuicEndpoint(true, tlsConfig, params) {}

TQuicServer::~TQuicServer() { StopThread(); }

void TQuicServer::Listen(std::string_view host, uint16_t port) {
  // The limits are set before the socket opens, so that they cover the first datagram too.
  Core().SetLimits({MaxConnections, MaxHandshakes, RetryThreshold, MaxHeldBytes});
  Open(TQuicAddress(host, port));
}

std::unique_ptr<TQuicEndpointConnection> TQuicServer::Accept(int timeout) {
  TQuicLinkPtr link = Core().Accept(timeout);
  return link ? std::make_unique<TQuicEndpointConnection>(std::move(link)) : nullptr;
}

}  // namespace kivquic
