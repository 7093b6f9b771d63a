#pragma once

#include <kiv/net/kivhttp2connection.h>

namespace kiv {

// Raises EH2StreamError with `code` if the field has a character that RFC 9113, section 8.2.1 forbids, other
// than a capital in its name.
void CheckFieldCharacters(const THpackField& field, TH2ErrorCode code, uint32_t streamId);

// Whether the request is a CONNECT (RFC 9113, section 8.5): if so, raises EH2StreamError with PROTOCOL_ERROR
// unless it is well formed, with an authority and without scheme and path.
bool IsConnectRequest(const THpackFieldList& headers, uint32_t streamId);

// Raises EH2StreamError with PROTOCOL_ERROR unless the trailers of a request are well formed (RFC 9113,
// section 8.1): as its fields, without pseudo-headers or content-length.
void ValidateH2Trailers(const THpackFieldList& trailers, uint32_t streamId);

}  // namespace kiv
