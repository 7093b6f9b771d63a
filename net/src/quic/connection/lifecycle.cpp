// How a connection begins, its timers, and how it ends (RFC 9000, section 10).

#include <algorithm>

#include <kivquic/connection.h>

namespace kivquic {
namespace {

// Also the shortest idle time-out, so that a few lost packets do not end a connection.
constexpr uint64_t LingerPtos = 3;

// QuicNever where the parameters set no time-out.
uint64_t IdleMicroseconds(const TQuicTransportParams& params) {
  // The cap comes before the change from milliseconds to microseconds: 2^40 * 1000 fits in 64
  // bits, while a larger value from the peer could wrap to a short time-out.
  return params.MaxIdleTimeout == 0 ? QuicNever : std::min(params.MaxIdleTimeout, uint64_t{1} << 40) * 1000;
}

}  // namespace

TQuicConnection::TQuicConnection(const TQuicConnectionConfig& config, bool isServer, uint64_t now)
    : FIsServer(isServer),
      FTls(*config.Tls),
      FCipherFactory(*config.CipherFactory),
      FEvents(config.Events),
      FLocalParams(config.LocalParams),
      FStreams(isServer, config.LocalParams),
      FFlow{.LocalMaxData = config.LocalParams.InitialMaxData},
      FNow(now),
      FStartTime(now),
      FLastActivity(now) {
  // This must be set before FTls.Start is given the encoded parameters, because the peer compares
  // the ID with the one in the packet headers.
  FLocalParams.InitialScid = FLocalScid;
  FRecovery.PeerAddressValidated = isServer;
}

std::unique_ptr<TQuicConnection> TQuicConnection::CreateClient(const TQuicConnectionConfig& config,
                                                               uint64_t now) {
  std::unique_ptr<TQuicConnection> client(new TQuicConnection(config, false, now));
  // The server has not chosen an ID yet, so a random one addresses it, and the first Initial keys
  // are derived from that.
  client->FOriginalDcid = QuicRandomBytes(QuicLocalCidLength);
  client->FPeerCids.SetFirst(client->FOriginalDcid);
  client->InstallInitialKeys(client->FOriginalDcid);
  const bool knowsLimits = !config.SessionTicket.empty() && client->ResumeSession(config.SessionTicket);
  client->FTls.Start(*client, QuicEncodeTransportParams(client->FLocalParams));
  // TLS may have handed over an early secret during Resume or Start. Without remembered limits
  // there is no telling how much 0-RTT data the server allows, so the keys are dropped.
  if (!knowsLimits) client->FEarly.Keys.reset();
  return client;
}

std::unique_ptr<TQuicConnection> TQuicConnection::CreateServer(const TQuicConnectionConfig& config,
                                                               TByteSpan originalDcid, uint64_t now,
                                                               TByteSpan retryScid) {
  std::unique_ptr<TQuicConnection> server(new TQuicConnection(config, true, now));
  TQuicTransportParams& params = server->FLocalParams;
  params.OriginalDcid = QuicBytesOf(originalDcid);
  params.DisableActiveMigration = true;
  if (!retryScid.empty()) params.RetryScid = QuicBytesOf(retryScid);
  // After a Retry the client derives its Initial keys from the ID in the Retry packet (see
  // ProcessRetry), so the server has to use the same one.
  server->InstallInitialKeys(retryScid.empty() ? originalDcid : retryScid);
  server->FTls.Start(*server, QuicEncodeTransportParams(params));
  return server;
}

bool TQuicConnection::HandshakeMayStall() const { return FIsServer && FState == qcsHandshake; }

uint64_t TQuicConnection::IdleDeadline() const {
  // With the back-off in it, the deadline would run away from the probes to a dead peer.
  const uint64_t linger = LingerPtos * FRecovery.Rtt().PtoBase();
  // The shorter of the two time-outs counts, but at least three probe periods: with PtoBase at 400
  // ms, a time-out of 1 s becomes 1.2 s.
  uint64_t timeout = std::min(IdleMicroseconds(FLocalParams), IdleMicroseconds(FPeerParams));
  if (timeout != QuicNever) timeout = std::max(timeout, linger);
  // A client that falls silent must not hold one of a server's places for handshakes until the idle time-out.
  // Nor by speaking now and then without ever finishing it.
  if (HandshakeMayStall()) {
    // Taking the minimum also replaces QuicNever, so the sum below starts from a real duration.
    timeout = std::min(timeout, std::max(linger, QuicMinHandshakeTimeout));
    return std::min(FLastActivity + timeout, FStartTime + QuicMaxHandshakeTime);
  }
  return timeout == QuicNever ? QuicNever : FLastActivity + timeout;
}

size_t TQuicConnection::OutOfOrderBytes() const {
  size_t bytes = FStreamsOutOfOrder;
  for (const TQuicSpace& space : FSpaces) bytes += space.CryptoRecv.OutOfOrder();
  for (const TBytes& packet : FEarly.Pending) bytes += packet.size();
  return bytes;
}

// Nothing arrives any more to fill the gaps; what is in order can still be read.
void TQuicConnection::DropOutOfOrder() {
  // What stays held is the data in order, so the total is taken anew from the streams.
  FStreamsHeld = FStreams.DropOutOfOrder();
  FStreamsOutOfOrder = 0;
  for (TQuicSpace& space : FSpaces) space.CryptoRecv.DropOutOfOrder();
  FEarly.Pending.clear();
}

uint64_t TQuicConnection::NextTimeout() const {
  if (FState == qcsClosed) return QuicNever;
  if (FState >= qcsClosing) return FClose.Deadline;

  uint64_t next = IdleDeadline();
  const auto consider = [&](uint64_t deadline) {
    // Zero stands for a timer that is not set.
    if (deadline != 0) next = std::min(next, deadline);
  };
  consider(FRecovery.TimerDeadline());
  if (IsAmplificationBlocked()) return next;  // An ACK that cannot be sent would stay due.
  for (const TQuicSpace& space : FSpaces) {
    if (space.WriteKeys) consider(space.Acks.AckDeadline());
  }
  return next;
}

void TQuicConnection::AcknowledgeArrived(uint64_t now) {
  for (TQuicSpace& space : FSpaces) space.Acks.Hasten(now);
}

bool TQuicConnection::AckUrgent() const {
  const TQuicAckTracker& acks = FSpaces[qelApplication].Acks;
  // An ACK is urgent only if something seems to be missing and the ACK is due anyway.
  return (FStreamsOutOfOrder > 0 || acks.RecentlyMissed(QuicLossMemory)) && acks.AckDue(FNow);
}

void TQuicConnection::HandleTimeout(uint64_t now) {
  FNow = now;
  if (FState == qcsClosed) return;
  if (FState >= qcsClosing) {
    // While closing or draining, this deadline is the only timer left.
    if (now >= FClose.Deadline) EnterEndState(qcsClosed);
  } else if (now >= IdleDeadline()) {
    // The reason is chosen before the state changes, because HandshakeMayStall looks at FState.
    FClose.Reason = HandshakeMayStall() ? "Handshake timeout" : "Idle timeout";
    EnterEndState(qcsClosed);
  } else if (FRecovery.TimerDeadline() != 0 && now >= FRecovery.TimerDeadline()) {
    OnRecoveryTimeout();
  }
}

void TQuicConnection::OnRecoveryTimeout() try {
  const TQuicTimeoutResult result = FRecovery.OnTimeout(FNow);
  // Requeueing can overflow the queue of pending frames; the handler below then closes the
  // connection, so the error does not reach the caller.
  for (const TQuicSentPacket& packet : result.Lost) HandleLost(result.Level, packet);
  if (!result.IsProbe) return;

  for (const TQuicEncryptionLevel level : QuicLevels) {
    // One time-out also probes the other handshake levels that have something unacknowledged or
    // unsent, as either side may be waiting for any of them.
    const bool handshakeWaits =
        level != qelApplication && FSpaces[level].WriteKeys &&
        (FRecovery.AckElicitingInFlight(level) || FSpaces[level].CryptoSend.HasPending());
    if (level == result.Level || handshakeWaits) ScheduleProbes(level, 2);
  }
} catch (const EQuicError& error) {
  CloseFor(error);
}

// Recovery works on copies of these facts, so they have to be refreshed before the timer is
// computed.
void TQuicConnection::UpdateRecoveryState() {
  FRecovery.HandshakeConfirmed = FHandshakeConfirmed;
  FRecovery.HasHandshakeKeys = FSpaces[qelHandshake].WriteKeys != nullptr;
  FRecovery.AmplificationBlocked = IsAmplificationBlocked();
  FRecovery.UpdateTimer(FNow);
}

void TQuicConnection::Close(uint64_t errorCode, std::string_view reason, uint64_t now) {
  // The code has to fit a variable-length integer, and is checked before anything changes.
  QuicCheckVarInt(errorCode);
  FNow = now;
  EnterClosing({.Code = errorCode, .Reason = std::string(reason), .ByApplication = true});
}

void TQuicConnection::CloseAsTransport(uint64_t errorCode, std::string_view reason, uint64_t now) {
  QuicCheckVarInt(errorCode);
  FNow = now;
  EnterClosing({.Code = errorCode, .Reason = std::string(reason)});
}

void TQuicConnection::Shed(uint64_t errorCode, std::string_view reason, uint64_t now) {
  CloseAsTransport(errorCode, reason, now);
  // Unlike a plain close, this gives up even data that is in order and unread. It does so too if
  // the connection was closing already and the call above changed nothing.
  FStreams.DropReceived();
  FStreamsHeld = 0;
  DropOutOfOrder();
}

void TQuicConnection::Abort(std::string_view reason) {
  if (FState == qcsClosed) return;
  if (FState < qcsClosing) {  // Else the reason why it closes stands.
    FClose.Code = qecInternal;
    FClose.Reason = reason;
  }
  // This goes straight to closed, without marking a close frame as pending.
  EnterEndState(qcsClosed);
}

void TQuicConnection::CloseFor(const std::exception& error) {
  const auto* known = dynamic_cast<const EQuicError*>(&error);
  // An exception that is not an EQuicError is reported as an internal error.
  EnterClosing({.Code = known ? known->ErrorCode : uint64_t{qecInternal},
                .FrameType = known ? known->FrameType : 0,
                .Reason = error.what()});
}

void TQuicConnection::EnterClosing(TClose close) {
  // The first reason to close wins; later ones are ignored.
  if (FState >= qcsClosing) return;
  FClose = std::move(close);
  FClose.Pending = true;
  EnterEndState(qcsClosing);
}

void TQuicConnection::EnterDraining(uint64_t errorCode, std::string_view reason) {
  // A close from the peer still overrides a connection that is closing. Replacing FClose also
  // clears Pending, so our own close is no longer due.
  if (FState >= qcsDraining) return;
  FClose = {.Code = errorCode, .Reason = std::string(reason), .ByPeer = true};
  EnterEndState(qcsDraining);
}

void TQuicConnection::EnterEndState(TQuicConnectionState state) {
  FState = state;
  DropOutOfOrder();
  // Callers fill in FClose beforehand, since assigning it afterwards would wipe this deadline.
  // With a PTO of 300 ms the state lasts 900 ms.
  FClose.Deadline = FNow + LingerPtos * FRecovery.PtoDuration();
  // The handler is called for each end state entered, so a connection that closes and later times
  // out reports it twice.
  if (FEvents) FEvents->QuicConnectionClosed(*this);
}

}  // namespace kivquic
