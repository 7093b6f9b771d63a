// Setting up who a TLS peer is and whom it believes. Each call answers whether it succeeded.

#pragma once

#include <string>

#include <kiv/core/bytes.h>
#include <kiv/crypto/openssl.h>

namespace kiv {

// The context's own certificate chain, leaf first: from `pem` unless that is empty, else from the PEM file.
bool UseCertificateChain(SSL_CTX* context, TByteSpan pem, const std::string& file);

// The same for the private key, which must be that of the leaf that was set before.
bool UsePrivateKey(SSL_CTX* context, TByteSpan pem, const std::string& file);

// Makes handshakes verify the peer's chain: against the authorities in the file and the directory, or against
// the system's if both are empty.
bool TrustAuthorities(SSL_CTX* context, const std::string& file, const std::string& directory);

// Sends the name in the server name extension, unless it is empty or an IP address (RFC 6066, section 3).
bool AnnounceServerName(SSL* session, const std::string& name);

// Makes verification require a certificate for this host name or IP address, which must not be empty.
bool ExpectPeerName(SSL* session, const std::string& name);

}  // namespace kiv
