// HMAC (RFC 2104). Any thread may call these; they raise ECryptoError if OpenSSL is absent.

#pragma once

#include <kiv/core/bytes.h>

namespace kiv {

TBytes HmacSha256(TByteSpan key, TByteSpan message);
TBytes HmacSha384(TByteSpan key, TByteSpan message);

}  // namespace kiv
