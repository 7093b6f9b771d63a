// The numbers of HTTP/2 (RFC 9113), its errors, and the limits that a connection puts on its peer.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>

namespace kiv {

enum TH2FrameType : uint8_t {
  H2_FRAME_DATA,
  H2_FRAME_HEADERS,
  H2_FRAME_PRIORITY,
  H2_FRAME_RST_STREAM,
  H2_FRAME_SETTINGS,
  H2_FRAME_PUSH_PROMISE,
  H2_FRAME_PING,
  H2_FRAME_GOAWAY,
  H2_FRAME_WINDOW_UPDATE,
  H2_FRAME_CONTINUATION,
};

inline constexpr uint8_t H2_FLAG_ACK = 0x01;
inline constexpr uint8_t H2_FLAG_END_STREAM = 0x01;
inline constexpr uint8_t H2_FLAG_END_HEADERS = 0x04;
inline constexpr uint8_t H2_FLAG_PADDED = 0x08;
inline constexpr uint8_t H2_FLAG_PRIORITY = 0x20;

enum TH2Setting : uint16_t {
  H2_SETTINGS_HEADER_TABLE_SIZE = 1,
  H2_SETTINGS_ENABLE_PUSH,
  H2_SETTINGS_MAX_CONCURRENT_STREAMS,
  H2_SETTINGS_INITIAL_WINDOW_SIZE,
  H2_SETTINGS_MAX_FRAME_SIZE,
  H2_SETTINGS_MAX_HEADER_LIST_SIZE,
};

enum TH2ErrorCode : uint32_t {
  H2_NO_ERROR,
  H2_PROTOCOL_ERROR,
  H2_INTERNAL_ERROR,
  H2_FLOW_CONTROL_ERROR,
  H2_SETTINGS_TIMEOUT,
  H2_STREAM_CLOSED,
  H2_FRAME_SIZE_ERROR,
  H2_REFUSED_STREAM,
  H2_CANCEL,
  H2_COMPRESSION_ERROR,
  H2_CONNECT_ERROR,
  H2_ENHANCE_YOUR_CALM,
  H2_INADEQUATE_SECURITY,
  H2_HTTP_1_1_REQUIRED,
};

inline constexpr std::string_view H2ClientPreface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
inline constexpr uint32_t H2DefaultFrameSize = 16384;
inline constexpr uint32_t H2MaxFrameSize = 0xFFFFFF;
inline constexpr uint32_t H2DefaultWindowSize = 65535;
inline constexpr uint32_t H2MaxWindowSize = 0x7FFFFFFF;

// In one header block.
inline constexpr size_t H2MaxContinuationFrames = 1024;

struct TH2Limits {
  uint32_t MaxConcurrentStreams = 100;
  uint32_t MaxContinuationBytes = 64 << 10;  // A header block, as it is sent; beyond it, the stream is reset.
  uint32_t MaxHeaderListSize = 64 << 10;     // Decoded, with 32 bytes added for each field.
  // The header lists of the open streams together, in the memory they take. Beyond it, new streams are
  // refused.
  size_t MaxHeldHeaderBytes = 512 << 10;
  size_t MaxBodySize = 16 << 20;
  // The unfinished requests together, with what the first windows of MaxConcurrentStreams streams let come.
  // Credit beyond those windows is given only as far as this allows.
  size_t MaxBufferedBodyBytes = 64 << 20;
  uint32_t MaxResets = 1000;     // By either side, within ResetPeriod.
  int64_t ResetPeriod = 10'000;  // Milliseconds.
  // Header lists, bodies until their handler returns, the credit given for bodies, what handlers have
  // charged, and responses that wait for a window, of all connections in the process together. A body gets
  // credit beyond its stream's first window only as far as this allows, and waits for it; what first windows
  // bring is taken up to this much again; a waiting response that would go beyond it is refused. A body that
  // waits sheds the connection that holds most for longest (its bytes times how long they have stayed), if
  // they have stayed a while and it holds its share; when what is in memory, without the credit, goes a
  // quarter beyond this, that connection is shed at once.
  size_t MaxServerBufferedBytes = 512 << 20;
  // SETTINGS, PING, PRIORITY and unknown frames, DATA and CONTINUATION frames that carry nothing, and
  // WINDOW_UPDATE frames that let no data go, unless they give back credit for data that was sent, together
  // within ControlFramePeriod.
  uint32_t MaxControlFrames = 10'000;
  int64_t ControlFramePeriod = 1'000;  // Milliseconds.
  // Milliseconds for the preface and the first request, and then without progress: no request or response
  // finished, and less than a frame of DATA moved either way. Other frames do not put the deadline off, and
  // once it has passed they end the connection, but a whole request is still served. The wait for a frame is
  // bounded only by the transport; once a frame has begun, the rest must come by the deadline, or within
  // IdleTimeout if that is later.
  int64_t FirstRequestTimeout = 10'000;
  int64_t IdleTimeout = 30'000;
};

class EH2Error : public EError {
 public:
  EH2Error(TH2ErrorCode errorCode, const std::string& message) : EError(message), ErrorCode(errorCode) {}

  TH2ErrorCode ErrorCode;  // What the peer is told.
};

// Ends the connection.
class EH2FrameError : public EH2Error {
 public:
  using EH2Error::EH2Error;
};

// Ends one stream.
class EH2StreamError : public EH2Error {
 public:
  EH2StreamError(TH2ErrorCode errorCode, uint32_t streamId, const std::string& message)
      : EH2Error(errorCode, message), StreamId(streamId) {}

  uint32_t StreamId;
};

}  // namespace kiv
