#pragma once

#include <string>

#include <kiv/core/bytes.h>
#include <kiv/core/errors.h>

namespace kiv {

class EInflateError : public EError {
 public:
  using EError::EError;
};

// Decompresses raw deflate data (RFC 1951, without a zlib or gzip wrapper); what follows its last block is
// ignored. Raises EInflateError if it is damaged or cut short, and ERangeError as soon as it gives more than
// `limit` bytes.
std::string InflateRaw(TByteSpan compressed, size_t limit);

}  // namespace kiv
