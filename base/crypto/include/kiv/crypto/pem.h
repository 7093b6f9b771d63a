// Keys and certificates from PEM text. Text that cannot be read leaves nothing in the error queue.

#pragma once

#include <vector>

#include <kiv/core/bytes.h>
#include <kiv/crypto/openssl.h>

namespace kiv {

// The password callback for every PEM call. Without one, OpenSSL would ask at the terminal.
int RefusePemPassword(char* buffer, int size, int writing, void* data);

// A BIO that reads the bytes, which it borrows. Null if there are none, or too many.
TBio MemoryBioOf(TByteSpan bytes);

// The first private key; null if there is none, or if it needs a password.
TEvpKey ReadPemPrivateKey(TByteSpan pem);

// The first public key; null if there is none.
TEvpKey ReadPemPublicKey(TByteSpan pem);

// The certificates in their order; none if one of them is damaged.
std::vector<TCertificate> ReadPemCertificates(TByteSpan pem);

}  // namespace kiv
