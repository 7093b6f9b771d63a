/*
 * Ties a connection to its TLS session and its endpoint, and turns the connection's events into
 * calls on the core, the session cache or the waiting threads. The connection gets raw pointers to
 * the link, its FTls and the core's cipher factory, so all of these must outlive it.
 */
#include "quic/endpoint/core.h"

namespace kivquic {

TQuicLink::TQuicLink(std::shared_ptr<TQuicEndpointCore> core, const TQuicAddress& server,
                     TQuicSessionCache* cache)
    : Core(std::move(core)),
      PeerAddress(server),
      FSessionCache(cache),
      FTicketKey(Core->TlsContext.Config().ServerName + '|' + server.Host() + '|' +
                 std::to_string(server.Port())) {
  TQuicConnectionConfig config = Config();
  if (cache) config.SessionTicket = cache->Load(FTicketKey);
  FConn = TQuicConnection::CreateClient(config, Core->Now());
}

TQuicLink::TQuicLink(std::shared_ptr<TQuicEndpointCore> core, const TQuicAddress& client,
                     TByteSpan originalDcid, TByteSpan retryScid)
    : Core(std::move(core)),
      PeerAddress(client),
      FConn(TQuicConnection::CreateServer(Config(), originalDcid, Core->Now(), retryScid)) {}

TQuicConnectionConfig TQuicLink::Config() {
  return {
      .Tls = &FTls, .CipherFactory = &Core->CipherFactory, .LocalParams = Core->LocalParams, .Events = this};
}

void TQuicLink::QuicHandshakeComplete(TQuicConnection&) {
  Core->LeaveHandshake(*this);
  Core->QueueForAccept(*this);
}

// A request that came as 0-RTT can be answered before the handshake ends.
void TQuicLink::QuicStreamData(TQuicConnection& connection, uint64_t streamId) {
  // Several early streams, and then the end of the handshake, can each ask for the same connection
  // to be queued.
  if (!connection.HandshakeComplete() && connection.StreamIsEarly(streamId)) Core->QueueForAccept(*this);
}

void TQuicLink::QuicConnectionClosed(TQuicConnection&) { Notify(); }

void TQuicLink::QuicSessionTicket(TQuicConnection&, TByteSpan ticket) {
  if (FSessionCache) FSessionCache->Store(FTicketKey, QuicBytesOf(ticket));
}

}  // namespace kivquic
