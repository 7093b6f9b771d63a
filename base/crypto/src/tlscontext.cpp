/*
 * Applies identity and trust settings to OpenSSL contexts and sessions. Certificates and keys come
 * from memory or from a file, with passwords refused either way. The chain must be set before the
 * private key, which is checked against it. A call that fails does not take back the steps it has
 * already done.
 */
#include <kiv/crypto/tlscontext.h>

#include <arpa/inet.h>

#include <kiv/core/text.h>
#include <kiv/crypto/pem.h>

namespace kiv {
namespace {

// For OpenSSL, null means that no location is given, while an empty string would be taken as a
// path.
const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

bool IsIpAddress(const std::string& name) {
  // Sized for IPv6, so it also has room for the four bytes of an IPv4 address.
  in6_addr address;
  return inet_pton(AF_INET, name.c_str(), &address) == 1 || inet_pton(AF_INET6, name.c_str(), &address) == 1;
}

}  // namespace

bool UseCertificateChain(SSL_CTX* context, TByteSpan pem, const std::string& file) {
  const TOpenSSL& ssl = OpenSSL();
  // Must come before the file is read, as that uses the context's callback.
  ssl.SSL_CTX_set_default_passwd_cb(context, RefusePemPassword);
  if (pem.empty()) return ssl.SSL_CTX_use_certificate_chain_file(context, file.c_str()) == 1;

  const std::vector<TCertificate> chain = ReadPemCertificates(pem);
  if (chain.empty() || ssl.SSL_CTX_use_certificate(context, chain[0].get()) != 1) return false;
  // Acts on the current certificate, which is the leaf just set, so it must follow that call.
  // Without it, a second call would add to the issuers of the first.
  ssl.SSL_CTX_clear_chain_certs(context);
  for (const TCertificate& issuer : std::span(chain).subspan(1)) {
    // "add1" takes a reference of its own, so the handles in the chain can still release theirs on
    // return.
    if (ssl.SSL_CTX_add1_chain_cert(context, issuer.get()) != 1) return false;
  }
  return true;
}

bool UsePrivateKey(SSL_CTX* context, TByteSpan pem, const std::string& file) {
  const TOpenSSL& ssl = OpenSSL();
  ssl.SSL_CTX_set_default_passwd_cb(context, RefusePemPassword);
  if (pem.empty()) {
    if (ssl.SSL_CTX_use_PrivateKey_file(context, file.c_str(), SSL_FILETYPE_PEM) != 1) return false;
  } else {
    const TEvpKey key = ReadPemPrivateKey(pem);
    if (!key || ssl.SSL_CTX_use_PrivateKey(context, key.get()) != 1) return false;
  }
  // A key of another algorithm than the leaf's is taken without complaint.
  return ssl.SSL_CTX_check_private_key(context) == 1;
}

bool TrustAuthorities(SSL_CTX* context, const std::string& file, const std::string& directory) {
  const TOpenSSL& ssl = OpenSSL();
  // With no callback, OpenSSL's own verdict on the chain stands.
  ssl.SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  if (file.empty() && directory.empty()) return ssl.SSL_CTX_set_default_verify_paths(context) == 1;
  return ssl.SSL_CTX_load_verify_locations(context, TextOrNull(file), TextOrNull(directory)) == 1;
}

bool AnnounceServerName(SSL* session, const std::string& name) {
  if (name.empty() || IsIpAddress(name)) return true;
  // As a C string, a name with a NUL inside would be sent cut short.
  return !Contains(name, '\0') && OpenSSL().SSL_set_tlsext_host_name(session, name.c_str()) == 1;
}

bool ExpectPeerName(SSL* session, const std::string& name) {
  const TOpenSSL& ssl = OpenSSL();
  // OpenSSL takes an empty name as "any", and would stop at a NUL.
  if (name.empty() || Contains(name, '\0')) return false;
  // An address is compared with the IP entries of a certificate, not with its DNS names.
  if (IsIpAddress(name))
    return ssl.X509_VERIFY_PARAM_set1_ip_asc(ssl.SSL_get0_param(session), name.c_str()) == 1;
  return ssl.SSL_set1_host(session, name.c_str()) == 1;
}

}  // namespace kiv
