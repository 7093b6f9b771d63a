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

// The entry points that Kiv uses and that every OpenSSL 3 has.
struct TOpenSSL : TSharedLibraryTable {
  using TSharedLibraryTable::TSharedLibraryTable;

  // The library and its errors.
  KIV_LIBRARY_FUNCTION(ERR_clear_error);
  KIV_LIBRARY_FUNCTION(ERR_error_string_n);
  KIV_LIBRARY_FUNCTION(ERR_get_error);
  KIV_LIBRARY_FUNCTION(OpenSSL_version_num);

  // Ciphers and digests.
  KIV_LIBRARY_FUNCTION(EVP_CIPHER_CTX_ctrl);
  KIV_LIBRARY_FUNCTION(EVP_CIPHER_CTX_free);
  KIV_LIBRARY_FUNCTION(EVP_CIPHER_CTX_new);
  KIV_LIBRARY_FUNCTION(EVP_CipherFinal_ex);
  KIV_LIBRARY_FUNCTION(EVP_CipherInit_ex);
  KIV_LIBRARY_FUNCTION(EVP_CipherUpdate);
  KIV_LIBRARY_FUNCTION(EVP_DigestSign);
  KIV_LIBRARY_FUNCTION(EVP_DigestSignInit);
  KIV_LIBRARY_FUNCTION(EVP_DigestVerify);
  KIV_LIBRARY_FUNCTION(EVP_DigestVerifyInit);
  KIV_LIBRARY_FUNCTION(EVP_MD_CTX_free);
  KIV_LIBRARY_FUNCTION(EVP_MD_CTX_new);
  KIV_LIBRARY_FUNCTION(EVP_get_cipherbyname);
  KIV_LIBRARY_FUNCTION(EVP_sha256);
  KIV_LIBRARY_FUNCTION(EVP_sha384);
  KIV_LIBRARY_FUNCTION(HMAC);

  // Sources and sinks of bytes.
  KIV_LIBRARY_FUNCTION(BIO_clear_flags);
  KIV_LIBRARY_FUNCTION(BIO_ctrl);
  KIV_LIBRARY_FUNCTION(BIO_free);
  KIV_LIBRARY_FUNCTION(BIO_get_data);
  KIV_LIBRARY_FUNCTION(BIO_meth_new);
  KIV_LIBRARY_FUNCTION(BIO_meth_set_ctrl);
  KIV_LIBRARY_FUNCTION(BIO_meth_set_write);
  KIV_LIBRARY_FUNCTION(BIO_new);
  KIV_LIBRARY_FUNCTION(BIO_new_mem_buf);
  KIV_LIBRARY_FUNCTION(BIO_new_socket);
  KIV_LIBRARY_FUNCTION(BIO_read);
  KIV_LIBRARY_FUNCTION(BIO_s_mem);
  KIV_LIBRARY_FUNCTION(BIO_set_data);
  KIV_LIBRARY_FUNCTION(BIO_set_flags);
  KIV_LIBRARY_FUNCTION(BIO_set_init);

  // Keys and certificates.
  KIV_LIBRARY_FUNCTION(EVP_PKEY_free);
  KIV_LIBRARY_FUNCTION(EVP_PKEY_get_group_name);
  KIV_LIBRARY_FUNCTION(PEM_read_bio_PUBKEY);
  KIV_LIBRARY_FUNCTION(PEM_read_bio_PrivateKey);
  KIV_LIBRARY_FUNCTION(PEM_read_bio_X509);
  KIV_LIBRARY_FUNCTION(X509_VERIFY_PARAM_set1_ip_asc);
  KIV_LIBRARY_FUNCTION(X509_free);

  // TLS contexts.
  KIV_LIBRARY_FUNCTION(SSL_CTX_check_private_key);
  KIV_LIBRARY_FUNCTION(SSL_CTX_ctrl);
  KIV_LIBRARY_FUNCTION(SSL_CTX_free);
  KIV_LIBRARY_FUNCTION(SSL_CTX_load_verify_locations);
  KIV_LIBRARY_FUNCTION(SSL_CTX_new);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_alpn_protos);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_alpn_select_cb);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_default_passwd_cb);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_default_verify_paths);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_num_tickets);
  KIV_LIBRARY_FUNCTION(SSL_CTX_set_verify);
  KIV_LIBRARY_FUNCTION(SSL_CTX_use_PrivateKey);
  KIV_LIBRARY_FUNCTION(SSL_CTX_use_PrivateKey_file);
  KIV_LIBRARY_FUNCTION(SSL_CTX_use_certificate);
  KIV_LIBRARY_FUNCTION(SSL_CTX_use_certificate_chain_file);
  KIV_LIBRARY_FUNCTION(TLS_method);

  // TLS sessions.
  KIV_LIBRARY_FUNCTION(SSL_CIPHER_get_name);
  KIV_LIBRARY_FUNCTION(SSL_ctrl);
  KIV_LIBRARY_FUNCTION(SSL_do_handshake);
  KIV_LIBRARY_FUNCTION(SSL_free);
  KIV_LIBRARY_FUNCTION(SSL_get0_alpn_selected);
  KIV_LIBRARY_FUNCTION(SSL_get0_param);
  KIV_LIBRARY_FUNCTION(SSL_get_error);
  KIV_LIBRARY_FUNCTION(SSL_get_shutdown);
  KIV_LIBRARY_FUNCTION(SSL_new);
  KIV_LIBRARY_FUNCTION(SSL_read);
  KIV_LIBRARY_FUNCTION(SSL_select_next_proto);
  KIV_LIBRARY_FUNCTION(SSL_set0_rbio);
  KIV_LIBRARY_FUNCTION(SSL_set0_wbio);
  KIV_LIBRARY_FUNCTION(SSL_set1_host);
  KIV_LIBRARY_FUNCTION(SSL_set_accept_state);
  KIV_LIBRARY_FUNCTION(SSL_set_connect_state);
  KIV_LIBRARY_FUNCTION(SSL_set_options);
  KIV_LIBRARY_FUNCTION(SSL_shutdown);
  KIV_LIBRARY_FUNCTION(SSL_write);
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
