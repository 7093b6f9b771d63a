// A frame is 9 bytes of header (a 24-bit length, the type, the flags, a reserved bit and a 31-bit stream id)
// and a payload. All numbers are big-endian.

#include <kiv/net/kivhttp2frames.h>

#include <algorithm>
#include <array>

namespace kiv {
namespace {

constexpr size_t FrameHeaderSize = 9;
constexpr size_t PrioritySize = 5;
constexpr size_t SettingSize = 6;
constexpr size_t PingSize = 8;
constexpr size_t GoawayFixedSize = 8;
constexpr uint32_t Low31Bits = 0x7FFFFFFF;

// A failed check ends the connection, not just one stream: TH2Connection::Run answers
// EH2FrameError with GOAWAY and rethrows it, while after EH2StreamError it goes on.
void Require(bool condition, TH2ErrorCode code, const char* message) {
  if (!condition) throw EH2FrameError(code, message);
}

template <class T>
T ReadNumber(TStream& stream) {
  uint8_t bytes[sizeof(T)];
  stream.ReadBuffer(bytes);
  return LoadBE<T>(bytes);
}

// The value's type is not deduced, so a caller has to name the width that goes on the wire.
template <class T>
void WriteNumber(TStream& stream, std::type_identity_t<T> value) {
  uint8_t bytes[sizeof(T)];
  StoreBE<T>(bytes, value);
  stream.WriteBuffer(bytes);
}

// Writes only the header; the caller must follow it with exactly `length` bytes, or the peer will
// take the wrong bytes for the next header.
void BeginFrame(TStream& stream, uint8_t type, uint8_t flags, uint32_t streamId, size_t length) {
  Require(length <= H2MaxFrameSize, H2_FRAME_SIZE_ERROR, "frame payload exceeds 2^24-1 bytes");
  uint8_t bytes[FrameHeaderSize];
  // Length and type share the first four bytes: length 5 with type 1 becomes 0x00000501. The check
  // above keeps the shifted length within 32 bits.
  StoreBE<uint32_t>(bytes, static_cast<uint32_t>(length << 8 | type));
  bytes[4] = flags;
  StoreBE<uint32_t>(bytes + 5, streamId & Low31Bits);
  stream.WriteBuffer(bytes);
}

// The payload of DATA or HEADERS: [pad length] [priority] content [padding]. The priority is an exclusive bit
// and the 31-bit stream depended on, then a weight.
TBytes ReadPadded(TStream& stream, const TH2FrameHeader& header, bool hasPriority, const char* padMessage,
                  uint32_t* dependency = nullptr) {
  // Counts the payload bytes not yet accounted for. With a length of 20, both flags and 4 bytes of
  // padding, it goes from 20 to 19 after the pad length and to 14 after the priority, which leaves
  // 10 bytes of content.
  size_t remaining = header.Length;
  size_t padLength = 0;
  if (header.Has(H2_FLAG_PADDED)) {
    // An empty payload has no room for the pad length, and the decrement below would wrap around.
    Require(remaining > 0, H2_PROTOCOL_ERROR, padMessage);
    padLength = ReadNumber<uint8_t>(stream);
    --remaining;
  }
  if (hasPriority) {
    Require(remaining >= PrioritySize, H2_PROTOCOL_ERROR, "HEADERS too short for PRIORITY block");
    const uint32_t dependsOn = ReadNumber<uint32_t>(stream) & Low31Bits;
    // Passes over the weight, the one byte left of the five. The exclusive bit has been masked
    // off, so neither reaches the caller.
    SkipBytes(stream, PrioritySize - sizeof dependsOn);
    if (dependency) *dependency = dependsOn;
    remaining -= PrioritySize;
  }
  // Compared only now, as the pad length and the priority also take their part of the payload.
  // Padding may fill all the rest, which gives empty content; more would make the subtraction
  // below wrap around.
  Require(padLength <= remaining, H2_PROTOCOL_ERROR, padMessage);
  TBytes content = stream.ReadBytes(remaining - padLength);
  SkipBytes(stream, padLength);
  return content;
}

void WritePadded(TStream& stream, uint8_t type, uint32_t streamId, TByteSpan content, uint8_t flags,
                 uint8_t padLength) {
  // As many zeros as the longest padding that a uint8_t can ask for.
  static constexpr uint8_t Zeros[255] = {};
  if (padLength > 0) flags |= H2_FLAG_PADDED;
  // A caller may set the flag with a padLength of 0, and the pad length byte is then still
  // written. Content of 10 bytes makes a payload of 11 that way, and of 15 with a padLength of 4.
  const bool padded = flags & H2_FLAG_PADDED;
  BeginFrame(stream, type, flags, streamId, content.size() + padded + padLength);
  if (padded) WriteNumber<uint8_t>(stream, padLength);
  stream.WriteBuffer(content);
  stream.WriteBuffer({Zeros, padLength});
}

}  // namespace

TH2FrameHeader ReadFrameHeader(TStream& stream) {
  uint8_t bytes[FrameHeaderSize];
  stream.ReadBuffer(bytes);
  // The first load also takes in the type, which the shift drops: 0x00000501 gives length 5. The
  // length is not checked against any limit here; that is left to the caller.
  return {LoadBE<uint32_t>(bytes) >> 8, bytes[3], bytes[4], LoadBE<uint32_t>(bytes + 5) & Low31Bits};
}

void WriteFrameHeader(TStream& stream, const TH2FrameHeader& header) {
  BeginFrame(stream, header.FrameType, header.Flags, header.StreamId, header.Length);
}

// Reads the bytes and drops them, so that the stream stands at what follows them. A count of 600
// goes in pieces of 256, 256 and 88, however large the frame.
void SkipBytes(TStream& stream, size_t count) {
  uint8_t scratch[256];
  while (count > 0) {
    const size_t piece = std::min(count, sizeof scratch);
    stream.ReadBuffer({scratch, piece});
    count -= piece;
  }
}

TBytes ReadDataFrame(TStream& stream, const TH2FrameHeader& header) {
  return ReadPadded(stream, header, false, "DATA pad length exceeds payload");
}

void WriteDataFrame(TStream& stream, uint32_t streamId, TByteSpan data, uint8_t flags, uint8_t padLength) {
  WritePadded(stream, H2_FRAME_DATA, streamId, data, flags, padLength);
}

TBytes ReadHeadersFrame(TStream& stream, const TH2FrameHeader& header, uint32_t* dependency) {
  return ReadPadded(stream, header, header.Has(H2_FLAG_PRIORITY), "HEADERS pad length exceeds payload",
                    dependency);
}

void WriteHeadersFrame(TStream& stream, uint32_t streamId, TByteSpan fragment, uint8_t flags,
                       uint8_t padLength) {
  WritePadded(stream, H2_FRAME_HEADERS, streamId, fragment, flags, padLength);
}

TBytes ReadContinuationFrame(TStream& stream, const TH2FrameHeader& header) {
  return stream.ReadBytes(header.Length);
}

void WriteContinuationFrame(TStream& stream, uint32_t streamId, TByteSpan fragment, uint8_t flags) {
  BeginFrame(stream, H2_FRAME_CONTINUATION, flags, streamId, fragment.size());
  stream.WriteBuffer(fragment);
}

TH2SettingsArray ReadSettingsFrame(TStream& stream, const TH2FrameHeader& header) {
  // Both checks come before any payload is read. An empty frame passes with or without ACK and
  // gives no settings.
  Require(!header.Has(H2_FLAG_ACK) || header.Length == 0, H2_FRAME_SIZE_ERROR,
          "SETTINGS ACK must have empty payload");
  Require(header.Length % SettingSize == 0, H2_FRAME_SIZE_ERROR, "SETTINGS length not a multiple of 6");
  TH2SettingsArray settings;
  while (settings.size() < header.Length / SettingSize) {
    // Braces fix the order of evaluation from left to right, so the identifier is read before the
    // value, as they come on the wire. Parentheses would not promise that.
    settings.push_back({ReadNumber<uint16_t>(stream), ReadNumber<uint32_t>(stream)});
  }
  return settings;
}

void WriteSettingsFrame(TStream& stream, const TH2SettingsArray& settings, uint8_t flags) {
  // An ACK must be empty, so with that flag any settings passed in are left out.
  const auto written = std::span(settings).first(flags & H2_FLAG_ACK ? 0 : settings.size());
  BeginFrame(stream, H2_FRAME_SETTINGS, flags, 0, written.size() * SettingSize);
  for (const auto [identifier, value] : written) {
    WriteNumber<uint16_t>(stream, identifier);
    WriteNumber<uint32_t>(stream, value);
  }
}

// An increment of 0 is returned like any other; HandleWindowUpdate decides whether it fails the
// stream or the connection.
uint32_t ReadWindowUpdateFrame(TStream& stream, const TH2FrameHeader& header) {
  Require(header.Length == 4, H2_FRAME_SIZE_ERROR, "WINDOW_UPDATE length must be 4");
  return ReadNumber<uint32_t>(stream) & Low31Bits;
}

void WriteWindowUpdateFrame(TStream& stream, uint32_t streamId, uint32_t increment) {
  BeginFrame(stream, H2_FRAME_WINDOW_UPDATE, 0, streamId, 4);
  WriteNumber<uint32_t>(stream, increment & Low31Bits);
}

TH2ErrorCode ReadRstStreamFrame(TStream& stream, const TH2FrameHeader& header) {
  Require(header.Length == 4, H2_FRAME_SIZE_ERROR, "RST_STREAM length must be 4");
  // The number is not checked against the known codes.
  return TH2ErrorCode{ReadNumber<uint32_t>(stream)};
}

void WriteRstStreamFrame(TStream& stream, uint32_t streamId, TH2ErrorCode errorCode) {
  BeginFrame(stream, H2_FRAME_RST_STREAM, 0, streamId, 4);
  WriteNumber<uint32_t>(stream, errorCode);
}

TBytes ReadGoawayFrame(TStream& stream, const TH2FrameHeader& header, uint32_t& lastStreamId,
                       TH2ErrorCode& errorCode) {
  // Checked before the outputs are set, so a short frame leaves them as they were. A length of
  // exactly 8 gives empty debug data.
  Require(header.Length >= GoawayFixedSize, H2_FRAME_SIZE_ERROR, "GOAWAY length must be at least 8");
  lastStreamId = ReadNumber<uint32_t>(stream) & Low31Bits;
  errorCode = TH2ErrorCode{ReadNumber<uint32_t>(stream)};
  return stream.ReadBytes(header.Length - GoawayFixedSize);
}

void WriteGoawayFrame(TStream& stream, uint32_t lastStreamId, TH2ErrorCode errorCode, TByteSpan debugData) {
  BeginFrame(stream, H2_FRAME_GOAWAY, 0, 0, GoawayFixedSize + debugData.size());
  WriteNumber<uint32_t>(stream, lastStreamId & Low31Bits);
  WriteNumber<uint32_t>(stream, errorCode);
  stream.WriteBuffer(debugData);
}

TBytes ReadPingFrame(TStream& stream, const TH2FrameHeader& header) {
  Require(header.Length == PingSize, H2_FRAME_SIZE_ERROR, "PING length must be 8");
  return stream.ReadBytes(PingSize);
}

void WritePingFrame(TStream& stream, TByteSpan data, uint8_t flags) {
  std::array<uint8_t, PingSize> payload{};
  // Data of another size is made to fit: three bytes are followed by five zeros, and of ten the
  // last two are dropped.
  std::copy_n(data.begin(), std::min(data.size(), PingSize), payload.begin());
  BeginFrame(stream, H2_FRAME_PING, flags, 0, PingSize);
  stream.WriteBuffer(payload);
}

// Nothing may come between the frames of a header block, so another type or another stream fails
// here. Only the header is read: the payload is still in the stream, for ReadContinuationFrame to
// take. A maxFrameSize of 0 means no limit.
TH2FrameHeader ReadContinuationHeader(TStream& stream, const TH2FrameHeader& headers, uint32_t maxFrameSize) {
  const TH2FrameHeader frame = ReadFrameHeader(stream);
  Require(frame.FrameType == H2_FRAME_CONTINUATION, H2_PROTOCOL_ERROR,
          "expected CONTINUATION frame in header block");
  Require(frame.StreamId == headers.StreamId, H2_PROTOCOL_ERROR,
          "CONTINUATION stream id does not match HEADERS");
  Require(maxFrameSize == 0 || frame.Length <= maxFrameSize, H2_FRAME_SIZE_ERROR,
          "CONTINUATION frame length exceeds MaxFrameSize (§4.2)");
  return frame;
}

// The count is of the frames already read, so the call belongs before the next header is read. It
// bounds frames that are empty or tiny, which a limit on bytes would hardly notice.
void RequireContinuationRoom(size_t count) {
  Require(count < H2MaxContinuationFrames, H2_ENHANCE_YOUR_CALM, "too many CONTINUATION frames");
}

TBytes AssembleHeaderBlock(TStream& stream, const TH2FrameHeader& headers, TBytes firstFragment,
                           size_t maxContinuationBytes, uint32_t maxFrameSize, size_t* emptyFrames) {
  TBytes block = std::move(firstFragment);
  // Called with a frame's length before its payload is read, so what goes beyond the limit is
  // never held. With a limit of 100 and 80 bytes gathered, a frame of 30 fails at once. A limit of
  // 0 means none.
  const auto requireRoom = [&](size_t more) {
    Require(maxContinuationBytes == 0 || block.size() + more <= maxContinuationBytes, H2_COMPRESSION_ERROR,
            "header block exceeds MaxContinuationBytes");
  };
  // The first fragment counts too, even when no CONTINUATION follows it.
  requireRoom(0);

  // Starting from the HEADERS frame lets the loop be passed over when that frame already ends the
  // block.
  TH2FrameHeader frame = headers;
  for (size_t count = 0; !frame.Has(H2_FLAG_END_HEADERS); ++count) {
    RequireContinuationRoom(count);
    frame = ReadContinuationHeader(stream, headers, maxFrameSize);
    requireRoom(frame.Length);
    Append(block, ReadContinuationFrame(stream, frame));
    // An empty frame that ends the block has a purpose and is not counted. The number is added to
    // what the caller's counter already holds.
    if (emptyFrames && frame.Length == 0 && !frame.Has(H2_FLAG_END_HEADERS)) ++*emptyFrames;
  }
  return block;
}

}  // namespace kiv
