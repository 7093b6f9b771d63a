/*
 * Drives the TLS handshake of one QUIC connection with no socket involved: CRYPTO bytes enter
 * through ProvideData, and replies, secrets and alerts leave through callbacks while Advance runs.
 * Start comes before any data, as it sets the sink those callbacks use. A client calls Resume
 * before Start, because Start already produces the ClientHello. Callback exceptions wait in
 * FPendingError until Advance raises them.
 */
#include <kiv/crypto/tlscontext.h>
#include <kivquic/buffers.h>

#include "quic/crypto/tlscallbacks.h"

namespace kivquic {

TQuicOpenSSLTLS::TQuicOpenSSLTLS(const TQuicOpenSSLContext& context)
    : FContext(context), FHandle(kiv::OpenSSL().SSL_new(context.Handle())) {
  const TQuicEntryPoints& quic = QuicEntryPoints();
  // Guard turns slot 0 back into this object, so it must keep its address while the handle is in
  // use.
  CheckSSL(FHandle && quic.SSL_set_ex_data(FHandle.get(), 0, this) &&
               quic.SSL_set_quic_tls_cbs(FHandle.get(), TQuicTlsCallbacks::Dispatch(), this),
           "Cannot create a TLS session");
  if (!context.IsServer()) {
    kiv::OpenSSL().SSL_set_connect_state(FHandle.get());
    return;
  }
  kiv::OpenSSL().SSL_set_accept_state(FHandle.get());
  if (context.Config().EarlyData)
    CheckSSL(quic.SSL_set_quic_tls_early_data_enabled(FHandle.get(), 1), "Cannot enable early data");
}

TQuicOpenSSLTLS::~TQuicOpenSSLTLS() {
  // OpenSSL would not resume a session that ended without a shutdown, and QUIC has none.
  if (FComplete) QuicEntryPoints().SSL_set_shutdown(FHandle.get(), SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
}

void TQuicOpenSSLTLS::Start(IQuicTlsEvents& events, TByteSpan localParams) {
  FEvents = &events;
  // OpenSSL gets a pointer to this copy, and the ticket callbacks read it later, so it has to last
  // as long as the session.
  FLocalParams = QuicBytesOf(localParams);
  CheckSSL(QuicEntryPoints().SSL_set_quic_tls_transport_params(FHandle.get(), FLocalParams.data(),
                                                               FLocalParams.size()),
           "Cannot set the transport parameters");
  // A server has nothing to say until ProvideData brings the ClientHello.
  if (FContext.IsServer()) return;

  const TQuicTLSConfig& config = FContext.Config();
  CheckSSL(kiv::AnnounceServerName(FHandle.get(), config.ServerName) &&
               (!config.VerifyPeer || kiv::ExpectPeerName(FHandle.get(), config.ServerName)),
           "Invalid server name");
  Advance();
}

void TQuicOpenSSLTLS::ProvideData(TQuicEncryptionLevel level, TByteSpan bytes) {
  // TLS never reads a level that it has left, and anybody can write to the Initial one.
  TInbox& inbox = FInboxes[level];
  if (inbox.Lent.size() + inbox.Waiting.size() + bytes.size() > QuicMaxCryptoBuffer) {
    throw EQuicError(qecCryptoBufferExceeded, "Too much unread CRYPTO data");
  }
  // Never appended to Lent, which could move bytes that OpenSSL still points to.
  kiv::Append(inbox.Waiting, bytes);
  Advance();
}

void TQuicOpenSSLTLS::Advance() {
  const kiv::TOpenSSL& ssl = kiv::OpenSSL();
  // The error queue belongs to the thread, and leftovers from other work could distort the result
  // of the next call.
  ssl.ERR_clear_error();
  if (FComplete) {
    uint8_t nothing = 0;
    // Any other result than 1 raises nothing here: it may only mean that more data are needed, and
    // a TLS failure is reported through the Alert callback.
    ssl.SSL_read(FHandle.get(), &nothing, 1);  // Only to process session tickets.
  } else if (ssl.SSL_do_handshake(FHandle.get()) == 1) {
    // With early data it also succeeds half-way.
    FComplete = QuicEntryPoints().SSL_is_init_finished(FHandle.get()) == 1;
  }
  ssl.ERR_clear_error();
  // Cleared as it is raised, so that the next call does not raise it again.
  if (FPendingError) std::rethrow_exception(std::exchange(FPendingError, nullptr));
}

std::string TQuicOpenSSLTLS::NegotiatedAlpn() const {
  const unsigned char* name = nullptr;
  unsigned size = 0;
  kiv::OpenSSL().SSL_get0_alpn_selected(FHandle.get(), &name, &size);
  return std::string(kiv::AsText({name, size}));
}

// True means that 0-RTT may be tried under rememberedParams. False may still leave a session
// installed, for a resumption without early data, and a ticket that raises EQuicError counts as
// unusable rather than as a failure.
bool TQuicOpenSSLTLS::Resume(TByteSpan ticket, TBytes& rememberedParams) try {
  TQuicReader reader(ticket);
  const TByteSpan der = reader.ReadVarBytes();
  const TByteSpan params = reader.ReadVarBytes();
  if (!InstallSession(der) || !FContext.Config().EarlyData) return false;
  if (QuicEntryPoints().SSL_set_quic_tls_early_data_enabled(FHandle.get(), 1) != 1) return false;
  rememberedParams = QuicBytesOf(params);
  return true;
} catch (const EQuicError&) {
  return false;
}

bool TQuicOpenSSLTLS::InstallSession(TByteSpan der) {
  const TQuicEntryPoints& quic = QuicEntryPoints();
  const uint8_t* next = der.data();
  SSL_SESSION* session = quic.d2i_SSL_SESSION(nullptr, &next, static_cast<long>(der.size()));
  const bool installed = session && quic.SSL_set_session(FHandle.get(), session) == 1;
  // SSL_set_session took a reference of its own, so this one is given up whether or not it
  // succeeded.
  quic.SSL_SESSION_free(session);
  if (!installed) return false;

  // A resumed handshake shows no certificate, so it is only as trustworthy as the one that gave the ticket.
  if (!FContext.Config().VerifyPeer || quic.SSL_get_verify_result(FHandle.get()) == X509_V_OK) return true;
  // Taking the session out again makes the client do a full handshake, in which the certificate is
  // checked.
  quic.SSL_set_session(FHandle.get(), nullptr);
  return false;
}

bool TQuicOpenSSLTLS::EarlyDataAccepted() const {
  return QuicEntryPoints().SSL_get_early_data_status(FHandle.get()) == SSL_EARLY_DATA_ACCEPTED;
}

}  // namespace kivquic
