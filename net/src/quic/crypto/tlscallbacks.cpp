/*
 * Carries what OpenSSL reports during a handshake or a later read to the event sink that the
 * session got in Start. The callbacks run inside Advance and go through Guard, which finds the
 * session in slot 0 of the handle's application data. YieldSecret moves the session's read and
 * write levels, and the data callbacks follow them: Send labels outgoing bytes with the write
 * level, Lend takes incoming ones from the inbox of the read level. The ticket callbacks tie the
 * transport parameters to a session, so that a later 0-RTT attempt can be judged against them.
 */
#include "quic/crypto/tlscallbacks.h"

#include <fcntl.h>

#include <cerrno>

#include <kiv/core/filestream.h>
#include <kivquic/buffers.h>
#include <kivquic/transportparams.h>

namespace kivquic {
namespace {

// OpenSSL's protection levels.
constexpr uint32_t EarlyProtection = 1;
constexpr uint32_t HandshakeProtection = 2;

// While no cipher is pending, as when a client derives its early secret before the server has
// chosen, the suite is that of the session being resumed.
TQuicCipherSuite SuiteOf(SSL* handle) {
  const TQuicEntryPoints& quic = QuicEntryPoints();
  const SSL_CIPHER* cipher = quic.SSL_get_pending_cipher(handle);
  if (!cipher) cipher = quic.SSL_SESSION_get0_cipher(quic.SSL_get_session(handle));
  const std::string name = kiv::OpenSSL().SSL_CIPHER_get_name(cipher);
  if (name == "TLS_AES_128_GCM_SHA256") return qcsAes128Gcm;
  if (name == "TLS_AES_256_GCM_SHA384") return qcsAes256Gcm;
  if (name == "TLS_CHACHA20_POLY1305_SHA256") return qcsChaCha20Poly1305;
  throw EQuicOpenSSL("Cipher suite " + name + " is not supported by QUIC");
}

TBytes SessionToDer(const SSL_SESSION* session) {
  const int size = QuicEntryPoints().i2d_SSL_SESSION(session, nullptr);
  CheckSSL(size, "Cannot serialise the TLS session");
  TBytes der(size);
  // The second call moves the pointer it is given past the last byte written, so it gets a copy of
  // the buffer's address.
  uint8_t* end = der.data();
  QuicEntryPoints().i2d_SSL_SESSION(session, &end);
  return der;
}

void AppendToPrivateFile(const std::string& path, std::string_view text) {
  // Key log lines hold secrets, so a file created here is readable by its owner alone. O_APPEND
  // puts each line at the current end, even if several sessions log to one file.
  kiv::TDescriptor descriptor(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!descriptor) throw kiv::EFileError("open", path, errno);
  kiv::TFileStream file(std::move(descriptor), path, kiv::fmAppend);
  file.WriteText(text);
  file.Close();
}

// The cast drops the signature, and OpenSSL calls the function by what the id implies. The
// compiler cannot notice a callback whose parameters do not match its id.
template <class TFunction>
OSSL_DISPATCH Entry(int id, TFunction* function) {
  return {id, reinterpret_cast<void (*)()>(function)};
}

}  // namespace

template <class TAction>
int TQuicTlsCallbacks::Guard(const SSL* handle, TAction action) {
  auto& tls = *static_cast<TQuicOpenSSLTLS*>(QuicEntryPoints().SSL_get_ex_data(handle, 0));
  try {
    action(tls);
    return 1;
  } catch (...) {
    // An exception must not unwind through OpenSSL's C frames. Later ones are dropped, as they may
    // only follow from the first.
    if (!tls.FPendingError) tls.FPendingError = std::current_exception();
    return 0;
  }
}

const OSSL_DISPATCH* TQuicTlsCallbacks::Dispatch() {
  static const OSSL_DISPATCH table[] = {
      Entry(2001, Send),
      Entry(2002, Lend),
      Entry(2003, Release),
      Entry(2004, YieldSecret),
      Entry(2005, GotTransportParams),
      Entry(2006, Alert),
      {},
  };
  return table;
}

int TQuicTlsCallbacks::Send(SSL* handle, const unsigned char* data, size_t size, size_t* consumed, void*) {
  *consumed = size;
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    tls.FEvents->TlsSendCrypto(tls.FWriteLevel, {data, size});
  });
}

int TQuicTlsCallbacks::Lend(SSL* handle, const unsigned char** data, size_t* size, void*) {
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    // YieldSecret can move the read level between a loan and its release, so Release needs the
    // level that the bytes came from.
    tls.FLentLevel = tls.FReadLevel;
    auto& inbox = tls.FInboxes[tls.FLentLevel];
    // OpenSSL keeps a pointer into Lent until it releases the bytes, so new data gather in Waiting
    // and move over only when Lent is empty. With 300 bytes lent, 200 that arrive stay in Waiting
    // until all 300 are released. If both are empty the size is 0, which tells OpenSSL that there
    // is nothing to read.
    if (inbox.Lent.empty()) inbox.Lent.swap(inbox.Waiting);
    *data = inbox.Lent.data();
    *size = inbox.Lent.size();
  });
}

int TQuicTlsCallbacks::Release(SSL* handle, size_t size, void*) {
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    TBytes& lent = tls.FInboxes[tls.FLentLevel].Lent;
    lent.erase(lent.begin(), lent.begin() + static_cast<ptrdiff_t>(std::min(size, lent.size())));
  });
}

int TQuicTlsCallbacks::YieldSecret(SSL* handle, uint32_t protection, int isWrite, const unsigned char* secret,
                                   size_t size, void*) {
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    const TQuicCipherSuite suite = SuiteOf(handle);
    // The early secret leaves both levels alone: handshake messages still travel at the level they
    // had. Of the other values, 2 selects qelHandshake and the rest, such as 3, qelApplication.
    if (protection == EarlyProtection) return tls.FEvents->TlsEarlySecret(isWrite, suite, {secret, size});
    const TQuicEncryptionLevel level = protection == HandshakeProtection ? qelHandshake : qelApplication;
    (isWrite ? tls.FWriteLevel : tls.FReadLevel) = level;
    tls.FEvents->TlsSecret(level, isWrite, suite, {secret, size});
  });
}

int TQuicTlsCallbacks::GotTransportParams(SSL* handle, const unsigned char* data, size_t size, void*) {
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    // Kept beyond this call because NewSession writes them into each ticket.
    tls.FPeerParams.assign(data, data + size);
    tls.FEvents->TlsPeerTransportParams(tls.FPeerParams);
  });
}

int TQuicTlsCallbacks::Alert(SSL* handle, unsigned char alert, void*) {
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) { tls.FEvents->TlsAlert(alert); });
}

int TQuicTlsCallbacks::NewSession(SSL* handle, SSL_SESSION* session) {
  Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    TQuicWriter ticket;
    // Resume reads these two fields back in the same order, the session first and then the peer's
    // parameters.
    ticket.WriteVarBytes(SessionToDer(session));
    ticket.WriteVarBytes(tls.FPeerParams);
    tls.FEvents->TlsSessionTicket(ticket.Buf);
  });
  return 0;  // No reference to the session was kept.
}

int TQuicTlsCallbacks::GenerateTicket(SSL* handle, void*) {
  return Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    const TQuicEntryPoints& quic = QuicEntryPoints();
    CheckSSL(quic.SSL_SESSION_set1_ticket_appdata(quic.SSL_get_session(handle), tls.FLocalParams.data(),
                                                  tls.FLocalParams.size()),
             "Cannot fill the session ticket");
  });
}

int TQuicTlsCallbacks::AllowEarlyData(SSL* handle, void*) {
  // Stays false if the ticket carries no parameters or if decoding them throws, so 0-RTT needs a
  // comparison that succeeded.
  bool allowed = false;
  Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    const TQuicEntryPoints& quic = QuicEntryPoints();
    void* data = nullptr;
    size_t size = 0;
    quic.SSL_SESSION_get0_ticket_appdata(quic.SSL_get_session(handle), &data, &size);
    allowed = size > 0 &&
              QuicEarlyParamsCompatible(QuicDecodeTransportParams({static_cast<uint8_t*>(data), size}, true),
                                        QuicDecodeTransportParams(tls.FLocalParams, true));
  });
  return allowed;
}

void TQuicTlsCallbacks::LogKey(const SSL* handle, const char* line) {
  // OpenSSL ignores the outcome here, but a failed write is still kept in the session and raised
  // by Advance.
  Guard(handle, [&](TQuicOpenSSLTLS& tls) {
    AppendToPrivateFile(tls.FContext.Config().KeyLogFile, std::string(line) + '\n');
  });
}

}  // namespace kivquic
