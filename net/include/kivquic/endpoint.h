// QUIC with blocking calls. An endpoint, TQuicClient or TQuicServer, owns a UDP socket and one thread that
// receives and runs the timers of all its connections.
//
// Any thread may use connections and streams, and they may outlive their endpoint or each other: what is left
// then behaves as closed. Time-outs are milliseconds. Hosts are IPv4 or IPv6 literals.

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <kiv/core/stream.h>
#include <kivquic/connection.h>
#include <kivquic/sessioncache.h>
#include <kivquic/udp.h>

namespace kivquic {

class TQuicEndpointCore;
class TQuicLink;

// An idle time-out of 30 s, 100 streams of each kind, and windows of 1 MiB for a stream and 4 MiB in all.
TQuicTransportParams QuicDefaultEndpointParams();

// A read or write on a TQuicStreamAdapter failed.
class EQuicStreamError : public kiv::EError {
 public:
  using EError::EError;
  static EQuicStreamError CreateReset(uint64_t errorCode);

  bool IsReset = false;    // The peer reset the stream,
  uint64_t ErrorCode = 0;  // with this code.
};

// One stream. Destroying the adapter neither finishes nor resets it. One thread may read while another
// writes.
class TQuicStreamAdapter final : public kiv::TStream {
 public:
  // Write returns once no more than this is waiting to be acknowledged.
  static constexpr size_t MaxBuffered = 1024 * 1024;

  // TQuicEndpointConnection makes these.
  TQuicStreamAdapter(std::shared_ptr<TQuicLink> link, uint64_t streamId)
      : FLink(std::move(link)), FStreamId(streamId) {}

  uint64_t StreamId() const { return FStreamId; }

  // Waits for at least one byte; 0 is the end of the stream. Once what has arrived is read, it raises
  // EQuicStreamError if the stream was reset or the connection has closed, even after the stream's end. It
  // also does at the time-out.
  size_t Read(std::span<uint8_t> buffer) override;

  // Queues all of the bytes, then waits while too many are. That they were queued does not say that they will
  // arrive. Raises EQuicStreamError if the stream takes no more, and at the time-out, which leaves them
  // queued.
  size_t Write(TByteSpan bytes) override;

  // Ends the sending half: after all that was written, or at once and with an error.
  void Finish();
  void Reset(uint64_t errorCode);

  // Whether some of its data came as 0-RTT, and so may be a replay.
  bool IsEarlyData() const;

  int Timeout = 30'000;  // For each Read and Write.

 private:
  std::shared_ptr<TQuicLink> FLink;
  uint64_t FStreamId;

  // The connection forgets a stream that has ended, and these with it.
  std::optional<uint64_t> FResetCode;
  bool FEarlyData = false;
};

// One connection of an endpoint. Destroying it closes the connection, with code 0 if it was still open.
class TQuicEndpointConnection {
 public:
  // Endpoints make these.
  explicit TQuicEndpointConnection(std::shared_ptr<TQuicLink> link) : FLink(std::move(link)) {}
  TQuicEndpointConnection(const TQuicEndpointConnection&) = delete;
  TQuicEndpointConnection& operator=(const TQuicEndpointConnection&) = delete;
  ~TQuicEndpointConnection();

  TQuicConnectionState State() const;
  std::string Alpn() const;
  bool EarlyDataAccepted() const;  // False until the handshake is complete.
  const TQuicAddress& PeerAddress() const;

  // False if the connection closes or the time runs out first.
  bool WaitHandshake(int timeout);

  // Null at the peer's limit on streams, and while the connection can carry none.
  std::unique_ptr<TQuicStreamAdapter> OpenStream(bool bidi = true);

  // The next stream that the peer opened. Null if the connection closes or the time runs out first.
  std::unique_ptr<TQuicStreamAdapter> AcceptStream(int timeout);

  // Data that the peer has not acknowledged yet is dropped.
  void Close(uint64_t errorCode = 0, std::string_view reason = {});

  // Waits for qcsClosed, which comes three probe time-outs after either side closed.
  bool WaitClosed(int timeout);

  // For all else, such as the reason of a close or a key update: runs the action under the endpoint's lock,
  // then sends what it caused.
  void Access(const std::function<void(TQuicConnection&)>& action);

 private:
  std::shared_ptr<TQuicLink> FLink;
};

class TQuicEndpoint {
 public:
  TQuicEndpoint(const TQuicEndpoint&) = delete;
  TQuicEndpoint& operator=(const TQuicEndpoint&) = delete;

  // Closes every connection.
  virtual ~TQuicEndpoint();

  // The socket's own port; 0 before it is open.
  uint16_t Port() const;
  size_t ConnectionCount() const;

 protected:
  // Raises EQuicOpenSSL for TLS settings that cannot work, and EQuicError for such transport parameters.
  TQuicEndpoint(bool isServer, const TQuicTLSConfig& tlsConfig, const TQuicTransportParams& params);

  // Binds the socket and starts the thread. Raises EQuicError if that fails or was done before.
  void Open(const TQuicAddress& address);

  // What the thread does over and over: waits for datagrams, processes them and runs the timers. An exception
  // aborts every connection. A class that overrides it must call StopThread in its destructor.
  virtual void Poll(int timeout);
  void StopThread();

  TQuicEndpointCore& Core() const { return *FCore; }

 private:
  std::shared_ptr<TQuicEndpointCore> FCore;
  std::jthread FThread;
};

// Makes one connection.
class TQuicClient : public TQuicEndpoint {
 public:
  explicit TQuicClient(const TQuicTLSConfig& tlsConfig,
                       const TQuicTransportParams& params = QuicDefaultEndpointParams());
  ~TQuicClient() override;

  // Returns the connection, which the client owns, once its handshake is complete; with `allowEarly`, as soon
  // as it can carry 0-RTT data. Null if the handshake fails or takes too long: ClientConnection then tells
  // why. Raises EQuicError for a host that is no literal, and when called again.
  TQuicEndpointConnection* Connect(std::string_view host, uint16_t port, int timeout,
                                   bool allowEarly = false);

  // Null before Connect.
  TQuicEndpointConnection* ClientConnection() const { return FConnection.get(); }

  // Set it before Connect to resume sessions. It must outlive the client.
  TQuicSessionCache* SessionCache = nullptr;

 private:
  std::unique_ptr<TQuicEndpointConnection> FConnection;
};

class TQuicServer : public TQuicEndpoint {
 public:
  explicit TQuicServer(const TQuicTLSConfig& tlsConfig,
                       const TQuicTransportParams& params = QuicDefaultEndpointParams());
  ~TQuicServer() override;

  // Port 0 takes any that is free. Raises EQuicError for a host that is no literal or cannot be bound.
  void Listen(std::string_view host, uint16_t port);

  // The next connection that has completed its handshake or brought 0-RTT data; null if the time runs out.
  // One that closes before it is accepted disappears, with its data.
  std::unique_ptr<TQuicEndpointConnection> Accept(int timeout);

  // These take effect at Listen; below 1 they set no limit. At either of the first two, a new client is asked
  // for a Retry, and with its token takes the place of the handshake that has waited longest for its own
  // client. At MaxConnections with no handshake in progress, it takes the place of the connection that has
  // been idle longest, once that has been idle for QuicMinIdleToGiveWay; the application sees that one
  // closed. Where no place can be freed, or with a negative RetryThreshold, new clients are ignored.
  int MaxConnections = 10'000;
  int MaxHandshakes = 1000;

  // From this many handshakes in progress on, a client must first prove its address. Negative for never.
  int RetryThreshold = 100;

  // What all connections together may hold of received data that the application has not read, in order or
  // beyond a gap, and of 0-RTT packets that wait for their keys. From half of it on, reading moves no receive
  // window of a connection that still holds data, until the total is down to a quarter. Beyond it, those that
  // hold the most for the least that the application read of them are closed, with PROTOCOL_VIOLATION where
  // most of that lies beyond a gap and with INTERNAL_ERROR where it was not read, and what they held is
  // dropped. Each connection is weighed after each datagram, so the total may pass the budget by what one
  // datagram brought. 0 sets no limit.
  size_t MaxHeldBytes = 256 * 1024 * 1024;
};

}  // namespace kivquic
