// How a connection and its TLS 1.3 session talk to each other (RFC 9001, section 4), and the settings of TLS.

#pragma once

#include <string>
#include <vector>

#include <kivquic/consts.h>

namespace kivquic {

struct TQuicTLSConfig {
  std::vector<std::string> Alpn;  // The application's protocols, the best first; each has 1 to 255 bytes.

  // A client's settings. Without CAFile and CAPath it trusts the system's authorities.
  std::string ServerName;  // The host name or IP address that the certificate must be for.
  bool VerifyPeer = true;
  std::string CAFile;
  std::string CAPath;

  // A server's PEM certificate chain and key. Those in memory take the place of the files.
  std::string CertificateFile;
  std::string PrivateKeyFile;
  TBytes CertificatePem;
  TBytes PrivateKeyPem;

  std::string CipherSuites;  // In OpenSSL's syntax for TLS 1.3; empty for its default.

  // For debugging: a file, created for its owner only, that the secrets of each handshake are appended to.
  std::string KeyLogFile;

  // A client attempts 0-RTT when it resumes a session; a server accepts it. An attacker may replay such data.
  bool EarlyData = false;
};

// What a session reports, from inside its Start and ProvideData, which pass on any exception from here. The
// bytes are only lent.
class IQuicTlsEvents {
 public:
  virtual void TlsSendCrypto(TQuicEncryptionLevel level, TByteSpan bytes) = 0;
  virtual void TlsSecret(TQuicEncryptionLevel level, bool isWrite, TQuicCipherSuite suite,
                         TByteSpan secret) = 0;
  virtual void TlsPeerTransportParams(TByteSpan bytes) = 0;
  virtual void TlsAlert(uint8_t alert) = 0;
  virtual void TlsEarlySecret(bool isWrite, TQuicCipherSuite suite, TByteSpan secret) = 0;
  virtual void TlsSessionTicket(TByteSpan ticket) = 0;

 protected:
  ~IQuicTlsEvents() = default;
};

// One TLS session. A failed handshake is reported through TlsAlert, not by an exception.
class IQuicTls {
 public:
  virtual ~IQuicTls() = default;

  // A client sends its first flight; a server starts to wait. The session borrows `events`.
  virtual void Start(IQuicTlsEvents& events, TByteSpan localParams) = 0;

  // The next CRYPTO bytes of a level. Raises EQuicError if more than QuicMaxCryptoBuffer are left unread.
  virtual void ProvideData(TQuicEncryptionLevel level, TByteSpan bytes) = 0;

  virtual bool IsComplete() const = 0;

  // Empty if there is none.
  virtual std::string NegotiatedAlpn() const = 0;

  // Before a client's Start: offers the session of a ticket from TlsSessionTicket. Answers whether 0-RTT will
  // be attempted, and then gives the encoded transport parameters that the server had sent.
  virtual bool Resume(TByteSpan ticket, TBytes& rememberedParams) = 0;

  virtual bool EarlyDataAccepted() const = 0;
};

}  // namespace kivquic
