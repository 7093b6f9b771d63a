// Just enough of HTTP/3 (RFC 9114, RFC 9204) to fetch and to serve one file, as ngtcp2's programs speak it.

#pragma once

#include <memory>
#include <string>

#include <kivquic/endpoint.h>

namespace kivquic {

inline constexpr uint64_t Http3DataFrame = 0;
inline constexpr uint64_t Http3HeadersFrame = 1;

// Writes a frame, or only its type and length where the content follows.
void WriteHttp3Frame(TQuicStreamAdapter& stream, uint64_t type, TByteSpan content);
void WriteHttp3FrameHeader(TQuicStreamAdapter& stream, uint64_t type, uint64_t length);

// The contents of the DATA frames of a whole message.
std::string ReadHttp3Body(TQuicStreamAdapter& stream);

// Sends GET https://h/f, and returns the body of the response.
std::string FetchHttp3(TQuicEndpointConnection& connection);

// The first stream that the client opens both ways, passing over its control streams.
std::unique_ptr<TQuicStreamAdapter> AcceptHttp3Request(TQuicEndpointConnection& connection, int timeout);

// Sends the header block of a response with status 200.
void WriteHttp3Status200(TQuicStreamAdapter& stream);

}  // namespace kivquic
