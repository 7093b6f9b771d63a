#pragma once

#include <kiv/crypto/openssl.h>

namespace kiv {

// A BIO that writes to a non-blocking socket, which it borrows. Unlike OpenSSL's, it raises no SIGPIPE.
TBio NewSocketWriter(int socket);

}  // namespace kiv
