// OpenSSL 3, bound by name at run time. Any thread may use everything here.
//
//   const TOpenSSL& ssl = OpenSSL();
//   const TSslContext context(ssl.SSL_CTX_new(ssl.TLS_method()));
//
// OpenSSL's macros work too, as long as what they expand to is in the table:
// ssl.SSL_CTX_set_min_proto_version(...) becomes ssl.SSL_CTX_ctrl(...).

#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <memory>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>
#include <kiv/core/sharedlibrary.h>

namespace kiv {

// OpenSSL is absent, or failed at something that no input can make it fail at.
class ECryptoError : public EError {
 public:
  using EError::EError;
};

inline constexpr std::string_view DefaultSslLibrary = "libssl.so.3";
inline constexpr std::string_view DefaultCryptoLibrary = "libcrypto.so.3";

// The base of a table of entry points, each declared with KIV_OPENSSL_FUNCTION and bound on construction.
class TOpenSSLTable {
 public:
  explicit TOpenSSLTable(const TSharedLibrary& library) : FLibrary(library) {}

  const TSharedLibrary& Library() const { return FLibrary; }

  // Whether every entry point was found. Those that were not are null.
  bool IsComplete() const { return FComplete; }

 protected:
  template <class TFunction>
  TFunction* Bind(const char* name) {
    TFunction* function = nullptr;
    FComplete &= FLibrary.Bind(name, function);
    return function;
  }

 private:
  const TSharedLibrary& FLibrary;
  bool FComplete = true;
};

#define KIV_OPENSSL_FUNCTION(name) decltype(::name)* const name = Bind<decltype(::name)>(#name)

// The entry points that Kiv uses and that every OpenSSL 3 has.
struct TOpenSSL : TOpenSSLTable {
  using TOpenSSLTable::TOpenSSLTable;

  // The library and its errors.
  KIV_OPENSSL_FUNCTION(ERR_clear_error);
  KIV_OPENSSL_FUNCTION(ERR_error_string_n);
  KIV_OPENSSL_FUNCTION(ERR_get_error);
  KIV_OPENSSL_FUNCTION(OpenSSL_version_num);

  // Ciphers and digests.
  KIV_OPENSSL_FUNCTION(EVP_CIPHER_CTX_ctrl);
  KIV_OPENSSL_FUNCTION(EVP_CIPHER_CTX_free);
  KIV_OPENSSL_FUNCTION(EVP_CIPHER_CTX_new);
  KIV_OPENSSL_FUNCTION(EVP_CipherFinal_ex);
  KIV_OPENSSL_FUNCTION(EVP_CipherInit_ex);
  KIV_OPENSSL_FUNCTION(EVP_CipherUpdate);
  KIV_OPENSSL_FUNCTION(EVP_DigestSign);
  KIV_OPENSSL_FUNCTION(EVP_DigestSignInit);
  KIV_OPENSSL_FUNCTION(EVP_DigestVerify);
  KIV_OPENSSL_FUNCTION(EVP_DigestVerifyInit);
  KIV_OPENSSL_FUNCTION(EVP_MD_CTX_free);
  KIV_OPENSSL_FUNCTION(EVP_MD_CTX_new);
  KIV_OPENSSL_FUNCTION(EVP_get_cipherbyname);
  KIV_OPENSSL_FUNCTION(EVP_sha256);
  KIV_OPENSSL_FUNCTION(EVP_sha384);
  KIV_OPENSSL_FUNCTION(HMAC);

  // Sources and sinks of bytes.
  KIV_OPENSSL_FUNCTION(BIO_clear_flags);
  KIV_OPENSSL_FUNCTION(BIO_ctrl);
  KIV_OPENSSL_FUNCTION(BIO_free);
  KIV_OPENSSL_FUNCTION(BIO_get_data);
  KIV_OPENSSL_FUNCTION(BIO_meth_new);
  KIV_OPENSSL_FUNCTION(BIO_meth_set_ctrl);
  KIV_OPENSSL_FUNCTION(BIO_meth_set_write);
  KIV_OPENSSL_FUNCTION(BIO_new);
  KIV_OPENSSL_FUNCTION(BIO_new_mem_buf);
  KIV_OPENSSL_FUNCTION(BIO_new_socket);
  KIV_OPENSSL_FUNCTION(BIO_read);
  KIV_OPENSSL_FUNCTION(BIO_s_mem);
  KIV_OPENSSL_FUNCTION(BIO_set_data);
  KIV_OPENSSL_FUNCTION(BIO_set_flags);
  KIV_OPENSSL_FUNCTION(BIO_set_init);

  // Keys and certificates.
  KIV_OPENSSL_FUNCTION(EVP_PKEY_free);
  KIV_OPENSSL_FUNCTION(EVP_PKEY_get_group_name);
  KIV_OPENSSL_FUNCTION(PEM_read_bio_PUBKEY);
  KIV_OPENSSL_FUNCTION(PEM_read_bio_PrivateKey);
  KIV_OPENSSL_FUNCTION(PEM_read_bio_X509);
  KIV_OPENSSL_FUNCTION(X509_VERIFY_PARAM_set1_ip_asc);
  KIV_OPENSSL_FUNCTION(X509_free);

  // TLS contexts.
  KIV_OPENSSL_FUNCTION(SSL_CTX_check_private_key);
  KIV_OPENSSL_FUNCTION(SSL_CTX_ctrl);
  KIV_OPENSSL_FUNCTION(SSL_CTX_free);
  KIV_OPENSSL_FUNCTION(SSL_CTX_load_verify_locations);
  KIV_OPENSSL_FUNCTION(SSL_CTX_new);
  KIV_OPENSSL_FUNCTION(SSL_CTX_set_alpn_protos);
  KIV_OPENSSL_FUNCTION(SSL_CTX_set_alpn_select_cb);
  KIV_OPENSSL_FUNCTION(SSL_CTX_set_default_passwd_cb);
  KIV_OPENSSL_FUNCTION(SSL_CTX_set_default_verify_paths);
  KIV_OPENSSL_FUNCTION(SSL_CTX_set_num_tickets);
  KIV_OPENSSL_FUNCTION(SSL_CTX_set_verify);
  KIV_OPENSSL_FUNCTION(SSL_CTX_use_PrivateKey);
  KIV_OPENSSL_FUNCTION(SSL_CTX_use_PrivateKey_file);
  KIV_OPENSSL_FUNCTION(SSL_CTX_use_certificate);
  KIV_OPENSSL_FUNCTION(SSL_CTX_use_certificate_chain_file);
  KIV_OPENSSL_FUNCTION(TLS_method);

  // TLS sessions.
  KIV_OPENSSL_FUNCTION(SSL_CIPHER_get_name);
  KIV_OPENSSL_FUNCTION(SSL_ctrl);
  KIV_OPENSSL_FUNCTION(SSL_do_handshake);
  KIV_OPENSSL_FUNCTION(SSL_free);
  KIV_OPENSSL_FUNCTION(SSL_get0_alpn_selected);
  KIV_OPENSSL_FUNCTION(SSL_get0_param);
  KIV_OPENSSL_FUNCTION(SSL_get_error);
  KIV_OPENSSL_FUNCTION(SSL_get_shutdown);
  KIV_OPENSSL_FUNCTION(SSL_new);
  KIV_OPENSSL_FUNCTION(SSL_read);
  KIV_OPENSSL_FUNCTION(SSL_select_next_proto);
  KIV_OPENSSL_FUNCTION(SSL_set0_rbio);
  KIV_OPENSSL_FUNCTION(SSL_set0_wbio);
  KIV_OPENSSL_FUNCTION(SSL_set1_host);
  KIV_OPENSSL_FUNCTION(SSL_set_accept_state);
  KIV_OPENSSL_FUNCTION(SSL_set_connect_state);
  KIV_OPENSSL_FUNCTION(SSL_set_options);
  KIV_OPENSSL_FUNCTION(SSL_shutdown);
  KIV_OPENSSL_FUNCTION(SSL_write);
};

// Loads the two libraries, and answers whether OpenSSL can be used. The first pair that loads serves the
// process for good, so that objects of two versions never meet; later calls answer true and change nothing.
bool LoadOpenSSL(std::string_view sslLibrary = DefaultSslLibrary,
                 std::string_view cryptoLibrary = DefaultCryptoLibrary);

// The entry points, loaded under the default names if need be. Raises ECryptoError if that fails.
const TOpenSSL& OpenSSL();

// Empties the calling thread's error queue and returns its messages, joined with "; ".
std::string TakeOpenSSLErrors();

template <auto Free>
struct TOpenSSLFree {
  void operator()(auto* object) const { (OpenSSL().*Free)(object); }
};

// Owns an object of OpenSSL's.
template <class T, auto Free>
using TOpenSSLHandle = std::unique_ptr<T, TOpenSSLFree<Free>>;

using TBio = TOpenSSLHandle<BIO, &TOpenSSL::BIO_free>;
using TCertificate = TOpenSSLHandle<X509, &TOpenSSL::X509_free>;
using TCipherContext = TOpenSSLHandle<EVP_CIPHER_CTX, &TOpenSSL::EVP_CIPHER_CTX_free>;
using TDigestContext = TOpenSSLHandle<EVP_MD_CTX, &TOpenSSL::EVP_MD_CTX_free>;
using TEvpKey = TOpenSSLHandle<EVP_PKEY, &TOpenSSL::EVP_PKEY_free>;
using TSsl = TOpenSSLHandle<SSL, &TOpenSSL::SSL_free>;
using TSslContext = TOpenSSLHandle<SSL_CTX, &TOpenSSL::SSL_CTX_free>;

}  // namespace kiv
