// The ciphers and the TLS sessions of QUIC, on OpenSSL. The sessions need its version 3.5 or later.

#pragma once

#include <exception>
#include <string_view>

#include <kiv/crypto/openssl.h>
#include <kivquic/crypto.h>
#include <kivquic/tls.h>

namespace kivquic {

// TLS cannot be set up as asked, or a cipher failed.
class EQuicOpenSSL : public kiv::EError {
 public:
  using EError::EError;
};

// Loads OpenSSL (see kiv::LoadOpenSSL) and answers whether it can serve QUIC. Call it before creating an
// endpoint, to name the libraries or to learn the answer without an exception.
bool QuicInitOpenSSL(std::string_view sslLibrary = kiv::DefaultSslLibrary,
                     std::string_view cryptoLibrary = kiv::DefaultCryptoLibrary);

// Threads may share the factory, but not what it makes.
class TQuicOpenSSLCipherFactory final : public IQuicCipherFactory {
 public:
  std::unique_ptr<TQuicAead> CreateAead(TQuicCipherSuite suite, TByteSpan key) override;
  std::unique_ptr<TQuicHeaderProtection> CreateHeaderProtection(TQuicCipherSuite suite,
                                                                TByteSpan key) override;
};

// What the sessions of one endpoint share. It does not change after construction, which raises EQuicOpenSSL
// for settings that cannot work.
class TQuicOpenSSLContext {
 public:
  TQuicOpenSSLContext(bool isServer, TQuicTLSConfig config);
  TQuicOpenSSLContext(const TQuicOpenSSLContext&) = delete;
  TQuicOpenSSLContext& operator=(const TQuicOpenSSLContext&) = delete;
  ~TQuicOpenSSLContext();

  bool IsServer() const { return FIsServer; }
  const TQuicTLSConfig& Config() const { return FConfig; }
  SSL_CTX* Handle() const { return FHandle.get(); }

 private:
  void SetUpServer();
  void SetUpClient();
  bool LoadCertificate();

  bool FIsServer;
  TQuicTLSConfig FConfig;
  TBytes FAlpn;  // Each name after its length.
  kiv::TSslContext FHandle;
};

// The TLS session of one connection, for one thread at a time. The context must outlive it.
class TQuicOpenSSLTLS final : public IQuicTls {
 public:
  explicit TQuicOpenSSLTLS(const TQuicOpenSSLContext& context);
  TQuicOpenSSLTLS(const TQuicOpenSSLTLS&) = delete;
  TQuicOpenSSLTLS& operator=(const TQuicOpenSSLTLS&) = delete;
  ~TQuicOpenSSLTLS() override;

  void Start(IQuicTlsEvents& events, TByteSpan localParams) override;
  void ProvideData(TQuicEncryptionLevel level, TByteSpan bytes) override;
  bool IsComplete() const override { return FComplete; }
  std::string NegotiatedAlpn() const override;
  bool Resume(TByteSpan ticket, TBytes& rememberedParams) override;
  bool EarlyDataAccepted() const override;

 private:
  friend class TQuicTlsCallbacks;

  // The received CRYPTO bytes of a level. OpenSSL points into those that are lent, so new ones wait apart.
  struct TInbox {
    TBytes Lent;
    TBytes Waiting;
  };

  bool InstallSession(TByteSpan der);
  void Advance();

  const TQuicOpenSSLContext& FContext;
  IQuicTlsEvents* FEvents = nullptr;
  TBytes FLocalParams;  // OpenSSL points into these too.
  TBytes FPeerParams;
  TQuicPerLevel<TInbox> FInboxes;
  TQuicEncryptionLevel FReadLevel = qelInitial;
  TQuicEncryptionLevel FLentLevel = qelInitial;
  TQuicEncryptionLevel FWriteLevel = qelInitial;
  bool FComplete = false;
  std::exception_ptr FPendingError;  // From a callback, until OpenSSL has returned.
  kiv::TSsl FHandle;                 // Last, since freeing it may call back.
};

}  // namespace kivquic
