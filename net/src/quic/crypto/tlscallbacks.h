#pragma once

#include "quic/crypto/entrypoints.h"

namespace kivquic {

// What OpenSSL calls on behalf of a TQuicOpenSSLTLS, which each finds in the handle's application data. None
// lets an exception out: the session keeps the first one, and raises it once OpenSSL has returned.
class TQuicTlsCallbacks {
 public:
  // The table for SSL_set_quic_tls_cbs.
  static const OSSL_DISPATCH* Dispatch();

  // A client's: hands a ticket to the connection.
  static int NewSession(SSL* handle, SSL_SESSION* session);

  // A server's: keeps its transport parameters in a ticket, and refuses 0-RTT if they were lowered since.
  static int GenerateTicket(SSL* handle, void*);
  static int AllowEarlyData(SSL* handle, void*);

  static void LogKey(const SSL* handle, const char* line);

 private:
  static int Send(SSL* handle, const unsigned char* data, size_t size, size_t* consumed, void*);
  static int Lend(SSL* handle, const unsigned char** data, size_t* size, void*);
  static int Release(SSL* handle, size_t size, void*);
  static int YieldSecret(SSL* handle, uint32_t protection, int isWrite, const unsigned char* secret,
                         size_t size, void*);
  static int GotTransportParams(SSL* handle, const unsigned char* data, size_t size, void*);
  static int Alert(SSL* handle, unsigned char alert, void*);

  // Runs the action on the handle's session. Answers 1, or 0 if it raised.
  template <class TAction>
  static int Guard(const SSL* handle, TAction action);
};

}  // namespace kivquic
