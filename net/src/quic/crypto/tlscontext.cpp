/*
 * Prepares the OpenSSL context from which the sessions of one endpoint are made. The constructor
 * applies what both sides share, then SetUpServer or SetUpClient adds the rest, and a setting that
 * fails a check raises, so no half-configured context is left. A server's handle keeps a pointer
 * to FAlpn, which must therefore stay in place and unchanged while handshakes can run.
 */
#include <kiv/crypto/tlscontext.h>
#include <kivquic/buffers.h>

#include "quic/crypto/tlscallbacks.h"

namespace kivquic {
namespace {

// Builds the list that TLS expects, each name behind one length byte: "h3" becomes the three bytes
// 2, 'h', '3'. The length must fit that byte, hence the limit of 255.
TBytes EncodeAlpn(const std::vector<std::string>& names) {
  TQuicWriter writer;
  for (const std::string& name : names) {
    if (name.empty() || name.size() > 255) throw EQuicOpenSSL("An ALPN name must have 1 to 255 bytes");
    writer.WriteByte(static_cast<uint8_t>(name.size()));
    writer.WriteBytes(kiv::AsBytes(name));
  }
  // Buf is a member and not a local variable, so without the move it would be copied.
  return std::move(writer.Buf);
}

int SelectAlpn(SSL*, const unsigned char** name, unsigned char* nameSize, const unsigned char* offer,
               unsigned offerSize, void* argument) {
  const TBytes& own = *static_cast<const TBytes*>(argument);
  if (own.empty()) return SSL_TLSEXT_ERR_ALERT_FATAL;
  // The server's list goes first, so its order decides: with "a", "b" here and "b", "a" offered,
  // "a" is chosen. Without a common name OpenSSL still fills in a fallback, which the fatal alert
  // keeps from being used.
  const int result =
      kiv::OpenSSL().SSL_select_next_proto(const_cast<unsigned char**>(name), nameSize, own.data(),
                                           static_cast<unsigned>(own.size()), offer, offerSize);
  return result == OPENSSL_NPN_NEGOTIATED ? SSL_TLSEXT_ERR_OK : SSL_TLSEXT_ERR_ALERT_FATAL;
}

}  // namespace

TQuicOpenSSLContext::TQuicOpenSSLContext(bool isServer, TQuicTLSConfig config)
    : FIsServer(isServer), FConfig(std::move(config)), FAlpn(EncodeAlpn(FConfig.Alpn)) {
  CheckSSL(QuicEntryPoints().IsComplete(), "QUIC needs OpenSSL 3.5 or later");
  const kiv::TOpenSSL& ssl = kiv::OpenSSL();
  const TQuicEntryPoints& quic = QuicEntryPoints();

  FHandle.reset(ssl.SSL_CTX_new(ssl.TLS_method()));
  CheckSSL(FHandle && ssl.SSL_CTX_set_min_proto_version(Handle(), TLS1_3_VERSION),
           "Cannot create a TLS context");
  // A system configuration may rank first a group for which clients seldom send a key share, and so cost each
  // handshake a HelloRetryRequest, which also rules out 0-RTT. OpenSSL's own order prefers the shares sent.
  CheckSSL(ssl.SSL_CTX_set1_groups_list(Handle(), "DEFAULT"), "Cannot set the key exchange groups");
  if (!FConfig.CipherSuites.empty()) {
    CheckSSL(quic.SSL_CTX_set_ciphersuites(Handle(), FConfig.CipherSuites.c_str()), "Invalid cipher suites");
  }
  if (!FConfig.KeyLogFile.empty()) quic.SSL_CTX_set_keylog_callback(Handle(), TQuicTlsCallbacks::LogKey);
  if (isServer) {
    SetUpServer();
  } else {
    SetUpClient();
  }
}

// The key stays in the configuration for as long as the context lives, and is overwritten before
// its memory is given back.
TQuicOpenSSLContext::~TQuicOpenSSLContext() { QuicWipe(FConfig.PrivateKeyPem); }

void TQuicOpenSSLContext::SetUpServer() {
  const TQuicEntryPoints& quic = QuicEntryPoints();
  kiv::OpenSSL().SSL_CTX_set_alpn_select_cb(Handle(), SelectAlpn, &FAlpn);
  CheckSSL(LoadCertificate(), "Cannot load certificate or private key");
  if (!FConfig.EarlyData) return;
  // The two belong together: the first stores the parameters in a ticket, the second compares them
  // when it returns.
  quic.SSL_CTX_set_session_ticket_cb(Handle(), TQuicTlsCallbacks::GenerateTicket, nullptr, nullptr);
  quic.SSL_CTX_set_allow_early_data_cb(Handle(), TQuicTlsCallbacks::AllowEarlyData, nullptr);
}

void TQuicOpenSSLContext::SetUpClient() {
  const kiv::TOpenSSL& ssl = kiv::OpenSSL();
  const TQuicEntryPoints& quic = QuicEntryPoints();
  quic.SSL_CTX_clear_options(Handle(), SSL_OP_ENABLE_MIDDLEBOX_COMPAT);  // RFC 9001, section 8.4.
  // Client caching has to be on for OpenSSL to call NewSession at all. NO_INTERNAL keeps it from
  // storing sessions itself, so the callback is the way they get out.
  ssl.SSL_CTX_set_session_cache_mode(Handle(), SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
  quic.SSL_CTX_sess_set_new_cb(Handle(), TQuicTlsCallbacks::NewSession);
  // Unlike the other setters, this one returns 0 on success.
  CheckSSL(ssl.SSL_CTX_set_alpn_protos(Handle(), FAlpn.data(), static_cast<unsigned>(FAlpn.size())) == 0,
           "Cannot set the ALPN names");
  if (!FConfig.VerifyPeer) return;

  // Without a name to compare, any certificate from a known authority would pass for the server's.
  CheckSSL(!FConfig.ServerName.empty(), "VerifyPeer needs a ServerName");
  const bool usesDefaults = FConfig.CAFile.empty() && FConfig.CAPath.empty();
  CheckSSL(kiv::TrustAuthorities(Handle(), FConfig.CAFile, FConfig.CAPath),
           usesDefaults ? "Cannot load the default CA certificates" : "Cannot load the CA certificates");
}

bool TQuicOpenSSLContext::LoadCertificate() {
  return kiv::UseCertificateChain(Handle(), FConfig.CertificatePem, FConfig.CertificateFile) &&
         kiv::UsePrivateKey(Handle(), FConfig.PrivateKeyPem, FConfig.PrivateKeyFile);
}

}  // namespace kivquic
