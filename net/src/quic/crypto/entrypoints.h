/*
 * Gives the QUIC code its libssl functions through a table of pointers, looked up by name in the
 * loaded library rather than linked. QuicInitOpenSSL loads the libraries and checks that the table
 * is complete; after that, callers reach the functions through QuicEntryPoints. CheckSSL turns a
 * failed result into an exception.
 */
#pragma once

#include <openssl/core.h>

#include <kivquic/openssl.h>

namespace kivquic {

// What only QUIC needs of libssl.
struct TQuicEntryPoints : kiv::TSharedLibraryTable {
  using TSharedLibraryTable::TSharedLibraryTable;

  // These came with OpenSSL 3.5, so older headers do not declare them.
  using TSetCallbacks = int(SSL*, const OSSL_DISPATCH*, void*);
  using TSetTransportParams = int(SSL*, const unsigned char*, size_t);
  using TEnableEarlyData = int(SSL*, int);
  // The name is only a string here, so the compiler cannot check the type above against the
  // library; both must match OpenSSL's own declaration.
  TSetCallbacks* const SSL_set_quic_tls_cbs = Bind<TSetCallbacks>("SSL_set_quic_tls_cbs");
  TSetTransportParams* const SSL_set_quic_tls_transport_params =
      Bind<TSetTransportParams>("SSL_set_quic_tls_transport_params");
  TEnableEarlyData* const SSL_set_quic_tls_early_data_enabled =
      Bind<TEnableEarlyData>("SSL_set_quic_tls_early_data_enabled");

  KIV_LIBRARY_FUNCTION(SSL_CTX_clear_options);
  KIV_LIBRARY_FUNCTION(SSL_CTX_sess_set_new_cb);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_allow_early_data_cb);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_ciphersuites);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_keylog_callback);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_session_ticket_cb);
  // Gives up one reference; the session is freed with the last one.
  KIV_LIBRARY_FUNCTION(SSL_SESSION_free);
  KIV_LIBRARY_FUNCTION(SSL_SESSION_get0_cipher);
  // In OpenSSL's naming, get0 lends data that the session still owns, and set1 stores a copy.
  KIV_LIBRARY_FUNCTION(SSL_SESSION_get0_ticket_appdata);
  KIV_LIBRARY_FUNCTION(SSL_SESSION_set1_ticket_appdata);
  KIV_LIBRARY_FUNCTION(SSL_get_early_data_status);
  KIV_LIBRARY_FUNCTION(SSL_get_ex_data);
  KIV_LIBRARY_FUNCTION(SSL_get_pending_cipher);
  KIV_LIBRARY_FUNCTION(SSL_get_session);
  KIV_LIBRARY_FUNCTION(SSL_get_verify_result);
  KIV_LIBRARY_FUNCTION(SSL_is_init_finished);
  KIV_LIBRARY_FUNCTION(SSL_set_ex_data);
  KIV_LIBRARY_FUNCTION(SSL_set_session);
  KIV_LIBRARY_FUNCTION(SSL_set_shutdown);
  KIV_LIBRARY_FUNCTION(d2i_SSL_SESSION);
  KIV_LIBRARY_FUNCTION(i2d_SSL_SESSION);
};

// A context exists only if the table is complete.
const TQuicEntryPoints& QuicEntryPoints();

// Raises EQuicOpenSSL if a call answered less than 1.
void CheckSSL(long result, const char* message);

}  // namespace kivquic
