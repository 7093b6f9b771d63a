// What an endpoint shares with its connections and streams, so that each of them may be the last to go. One
// lock guards all of it; it is recursive because a session cache's events run inside it.

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <unordered_set>

#include <kivquic/endpoint.h>
#include <kivquic/openssl.h>

#include "quic/endpoint/retrytokens.h"
#include "quic/endpoint/socket.h"

namespace kivquic {

using TQuicLinkPtr = std::shared_ptr<TQuicLink>;
using TQuicLock = std::unique_lock<std::recursive_mutex>;

struct TQuicAdmissionLimits {
  int MaxConnections = 0;
  int MaxHandshakes = 0;
  int RetryThreshold = 0;
  size_t MaxHeldBytes = 0;
};

// Orders the links by how much they hold for how little they delivered, the largest first.
using TQuicWeightKey = std::tuple<uint64_t, size_t, TQuicLink*>;

// Orders the links by when their timers are due, the earliest first.
using TQuicTimerKey = std::pair<uint64_t, TQuicLink*>;

// Orders the links by when they were last active, the earliest first.
using TQuicActivityKey = std::pair<uint64_t, TQuicLink*>;

class TQuicEndpointCore : public std::enable_shared_from_this<TQuicEndpointCore> {
 public:
  TQuicEndpointCore(bool isServer, const TQuicTLSConfig& tlsConfig, const TQuicTransportParams& params);

  static uint64_t Now();
  TQuicLock Lock() { return TQuicLock(FMutex); }

  // These take the lock themselves.
  void Open(const TQuicAddress& address);
  void Poll(int timeout);
  void StopReceiving();
  void AbortAll(std::string_view reason);
  void Shutdown();  // Once no Poll runs any more.
  uint16_t Port();
  size_t ConnectionCount();
  void SetLimits(const TQuicAdmissionLimits& limits);
  TQuicLinkPtr Connect(const TQuicAddress& server, TQuicSessionCache* cache);
  TQuicLinkPtr Accept(int timeout);

  // For the rest the caller holds it.

  // Sends what the connection has, and brings its routes and its timer up to date.
  void Flush(TQuicLink& link);

  // Closes the connection if need be, and forgets it.
  void Release(const TQuicLinkPtr& link);

  void LeaveHandshake(TQuicLink& link);
  void QueueForAccept(TQuicLink& link);

  const TQuicOpenSSLContext TlsContext;
  const TQuicTransportParams LocalParams;
  TQuicOpenSSLCipherFactory CipherFactory;

 private:
  // endpoint/core.cpp
  int WaitTime(int timeout);
  void ReceiveBurst();
  void AcknowledgeBurst();
  void RouteDatagram(TByteSpan datagram, const TQuicAddress& sender);
  void Touch(TQuicLink& link);
  void RunTimers();
  void Schedule(TQuicLink& link);  // Brings its place among the timers up to date.
  void Unschedule(TQuicLink& link);
  void ServeTouched();
  void AddRoute(TByteSpan cid, TQuicLink& link);
  void RemoveRoute(TByteSpan cid, const TQuicLink& link);
  void SetRoutes(TQuicLink& link, const TQuicLocalCidArray& cids);
  // endpoint/budget.cpp
  void Charge(TQuicLink& link);
  void Reindex(TQuicLink& link);
  void Unindex(TQuicLink& link);
  void PressCredit(TQuicLink& link);
  bool IsHoarding(
      const TQuicLink& link) const;  // It holds at least the mean of what the links hold undelivered.
  void ShedHeldData();

  // endpoint/admission.cpp
  void Admit(const TQuicPacketHeader& header, TByteSpan datagram, const TQuicAddress& sender);
  void AcceptInitial(const TQuicPacketHeader& header, TByteSpan datagram, const TQuicAddress& sender,
                     TByteSpan originalDcid, TByteSpan retryScid, bool makeRoom);
  TQuicLinkPtr PlaceToFree() const;  // The connection to close for a new one; null if none may go.
  void SendRetry(const TQuicPacketHeader& header, const TQuicAddress& sender);

  std::recursive_mutex FMutex;
  std::optional<TQuicSocket> FSocket;
  std::unordered_set<TQuicLinkPtr> FLinks;
  std::vector<TQuicLinkPtr> FTouched;  // Those that this poll has given a datagram or a time-out.
  std::set<TQuicTimerKey> FByTimer;    // The links whose timers run, as of their last flush.
  TBytes FDatagram;
  TBytes FBatch;

  kiv::TStringMap<TQuicLink*> FRoutes;
  std::deque<TQuicLinkPtr> FAcceptQueue;
  std::condition_variable_any FAcceptable;
  TQuicAdmissionLimits FLimits;
  int FHandshakeCount = 0;
  size_t FHeldBytes = 0;  // What the links are charged with.
  bool FCreditHeld = false;
  uint64_t FWeightSum = 0;  // Of the links' weights: what each holds beyond what it delivered.
  size_t FWeighted = 0;     // The links with a weight.
  std::set<TQuicWeightKey, std::greater<>> FByWeight;
  std::set<TQuicActivityKey> FByActivity;
  std::set<TQuicActivityKey> FStalled;            // Handshakes that the application does not have.
  std::unordered_set<TQuicLink*> FCreditWaiters;  // Links whose credit is held back.
  TQuicRetryTokens FRetryTokens;
};

// A connection, its TLS session, and what the endpoint knows of it. The caller holds the core's lock
// throughout.
class TQuicLink final : public std::enable_shared_from_this<TQuicLink>, private IQuicConnectionEvents {
 public:
  // A client's; the cache may be null.
  TQuicLink(std::shared_ptr<TQuicEndpointCore> core, const TQuicAddress& server, TQuicSessionCache* cache);

  // A server's.
  TQuicLink(std::shared_ptr<TQuicEndpointCore> core, const TQuicAddress& client, TByteSpan originalDcid,
            TByteSpan retryScid);

  TQuicConnection& Conn() { return *FConn; }
  void Flush() { Core->Flush(*this); }

  // Lets go of the lock until `done` answers true, or so many milliseconds have passed. Returns its last
  // answer.
  bool Wait(TQuicLock& lock, int timeout, auto done) {
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeout), done);
  }

  // Makes those who wait look again.
  void Notify() { FChanged.notify_all(); }

  const std::shared_ptr<TQuicEndpointCore> Core;
  const TQuicAddress PeerAddress;
  bool Touched = false;
  bool Listed = false;  // In the core's links, and so in its indexes.

  // Of a server's connection only.
  TBytes FirstRoute;          // The destination of the Initial packet that created it.
  TQuicLocalCidArray Routes;  // Its own IDs, as far as they are routed.
  bool InHandshake = false;   // It counts against the limit on handshakes.
  bool Queued = false;        // It is or was in the accept queue.
  bool Accepted = false;
  size_t Held = 0;  // Its connection's HeldBytes when last looked at.

  // Its keys in the core's indexes.
  TQuicWeightKey WeightKey{};
  TQuicActivityKey ActivityKey{};
  TQuicTimerKey TimerKey{QuicNever, nullptr};
  bool Stalled = false;

 private:
  TQuicConnectionConfig Config();

  void QuicHandshakeComplete(TQuicConnection& connection) override;
  void QuicStreamData(TQuicConnection& connection, uint64_t streamId) override;
  void QuicConnectionClosed(TQuicConnection& connection) override;
  void QuicSessionTicket(TQuicConnection& connection, TByteSpan ticket) override;

  TQuicSessionCache* FSessionCache = nullptr;
  std::string FTicketKey;
  std::condition_variable_any FChanged;
  TQuicOpenSSLTLS FTls{Core->TlsContext};
  std::unique_ptr<TQuicConnection> FConn;
};

}  // namespace kivquic
