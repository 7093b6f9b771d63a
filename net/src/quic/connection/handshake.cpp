// From the first Initial packet to the confirmed handshake (RFC 9001, section 4): keys, Retry, the peer's
// transport parameters and 0-RTT. The TLS callbacks only record, and CheckTls acts once TLS has returned.

#include <algorithm>

#include <kivquic/connection.h>

namespace kivquic {
namespace {

constexpr uint8_t MissingExtensionAlert = 109;

// The IDs in the handshake's headers are not authenticated, so TLS repeats them (RFC 9000, section 7.3).
void CheckCid(const std::optional<TBytes>& announced, const std::optional<TBytes>& seen,
              const std::string& name) {
  if (announced != seen) throw EQuicError(qecTransportParameter, "Invalid " + name);
}

}  // namespace

void TQuicConnection::TlsSendCrypto(TQuicEncryptionLevel level, TByteSpan bytes) {
  FSpaces[level].CryptoSend.Write(bytes);
}

void TQuicConnection::TlsSecret(TQuicEncryptionLevel level, bool isWrite, TQuicCipherSuite suite,
                                TByteSpan secret) {
  TQuicSpace& space = FSpaces[level];
  (isWrite ? space.WriteKeys : space.ReadKeys) = std::make_unique<TQuicKeys>(FCipherFactory, suite, secret);
}

void TQuicConnection::TlsPeerTransportParams(TByteSpan bytes) { FTlsReports.PeerParams = QuicBytesOf(bytes); }

void TQuicConnection::TlsAlert(uint8_t alert) { FTlsReports.Alert = alert; }

void TQuicConnection::TlsEarlySecret(bool, TQuicCipherSuite suite, TByteSpan secret) {
  FEarly.Keys = std::make_unique<TQuicKeys>(FCipherFactory, suite, secret);
}

void TQuicConnection::TlsSessionTicket(TByteSpan ticket) {
  if (FEvents) FEvents->QuicSessionTicket(*this, ticket);
}

void TQuicConnection::InstallInitialKeys(TByteSpan destCid) {
  const TQuicInitialSecrets secrets = QuicInitialSecrets(destCid);
  TlsSecret(qelInitial, !FIsServer, qcsAes128Gcm, secrets.Client);
  TlsSecret(qelInitial, FIsServer, qcsAes128Gcm, secrets.Server);
}

// Answers whether the limits for 0-RTT data are known.
bool TQuicConnection::ResumeSession(TByteSpan ticket) try {
  TBytes remembered;
  if (!FTls.Resume(ticket, remembered)) return false;
  ApplyPeerLimits(QuicRememberedParams(QuicDecodeTransportParams(remembered, true)));
  return true;
} catch (const EQuicError&) {
  return false;
}

// Nothing authenticates it, so it counts only from somebody who has seen the client's first packet.
void TQuicConnection::ProcessVersionNegotiation(const TQuicPacketHeader& header) {
  if (FIsServer || FirstInitialSeen() || RetryReceived()) return;
  if (!QuicBytesEqual(header.DestCid, FLocalScid) || !QuicBytesEqual(header.SourceCid, FOriginalDcid)) return;
  if (std::ranges::count(header.SupportedVersions, QuicVersion1) > 0) return;
  FClose = {.Code = qecConnectionRefused, .Reason = "No compatible QUIC version"};
  EnterEndState(qcsClosed);
}

void TQuicConnection::ProcessRetry(const TQuicPacketHeader& header, TByteSpan packet) {
  if (FIsServer || FirstInitialSeen() || RetryReceived() || header.Token.empty()) return;
  const TBytes tag =
      QuicRetryIntegrityTag(FCipherFactory, FOriginalDcid, packet.first(packet.size() - QuicTagLength));
  if (!QuicBytesEqual(tag, packet.last(QuicTagLength))) return;

  FRetryScid = QuicBytesOf(header.SourceCid);
  FRetryToken = QuicBytesOf(header.Token);
  FPeerCids.SetFirst(header.SourceCid);
  InstallInitialKeys(header.SourceCid);
  FSpaces[qelInitial].CryptoSend.Rewind();
  FRecovery.DiscardSpace(qelInitial);
}

void TQuicConnection::CheckTls() {
  if (const auto alert = FTlsReports.Alert)
    throw EQuicError(qecCrypto + *alert, "TLS alert " + std::to_string(*alert));
  if (const auto params = std::exchange(FTlsReports.PeerParams, std::nullopt)) ApplyPeerParams(*params);
  if (FTls.IsComplete() && !FHandshakeComplete) OnHandshakeComplete();
}

void TQuicConnection::ApplyPeerParams(TByteSpan bytes) {
  FPeerParams = QuicDecodeTransportParams(bytes, !FIsServer);
  CheckCid(FPeerParams.InitialScid, FPeerInitialScid, "initial_source_connection_id");
  if (!FIsServer) {
    CheckCid(FPeerParams.RetryScid, FRetryScid, "retry_source_connection_id");
    CheckCid(FPeerParams.OriginalDcid, FOriginalDcid, "original_destination_connection_id");
  }
  if (FPeerParams.StatelessResetToken) FPeerCids.SetFirstResetToken(*FPeerParams.StatelessResetToken);
  FRecovery.MaxAckDelay = FPeerParams.MaxAckDelay * 1000;
  FPeerParamsApplied = true;

  // A client's 0-RTT packets keep to the remembered limits (RFC 9000, section 7.4.1), so it waits for the
  // end.
  if (FIsServer) ApplyPeerLimits(FPeerParams);
}

void TQuicConnection::ApplyPeerLimits(const TQuicTransportParams& params) {
  FStreams.SetPeerParams(params);
  FFlow.PeerMaxData = params.InitialMaxData;
}

void TQuicConnection::OnHandshakeComplete() {
  if (!FPeerParamsApplied)
    throw EQuicError(qecCrypto + MissingExtensionAlert, "Missing transport parameters");
  FHandshakeComplete = true;
  FState = qcsEstablished;
  FEarly = {.Accepted = FTls.EarlyDataAccepted()};
  IssueConnectionIds();
  if (FIsServer) {
    FHandshakeDonePending = true;
    ConfirmHandshake();
  } else {
    if (!FEarly.Accepted && FStreams.GetCount() > 0) RejectEarlyData();
    ApplyPeerLimits(FPeerParams);
  }
  if (FEvents) FEvents->QuicHandshakeComplete(*this);
}

// The server has seen none of it, and may now allow less: so it is new data again, not lost data.
void TQuicConnection::RejectEarlyData() {
  FStreams.Rewind();
  FFlow.DataSent = 0;
  FRecovery.DiscardSpace(qelApplication);
}

void TQuicConnection::ConfirmHandshake() {
  FHandshakeConfirmed = true;
  FRecovery.PeerAddressValidated = true;
  DiscardSpace(qelHandshake);
}

void TQuicConnection::DiscardSpace(TQuicEncryptionLevel level) {
  if (FSpaces[level].Discarded) return;
  FSpaces[level] = {.Discarded = true};
  FPayloads[level] = {};
  FRecovery.DiscardSpace(level);
}

}  // namespace kivquic
