// HTTP/2 frames on a stream (RFC 9113, sections 4 and 6). The codec knows nothing of connection state.
//
// Read a header, then call the reader for its type, which consumes exactly the payload. A malformed frame
// raises EH2FrameError, and one that is cut short the stream's own error. A writer raises EH2FrameError,
// before it has written anything, if the payload would be longer than H2MaxFrameSize.

#pragma once

#include <kiv/core/stream.h>
#include <kiv/net/kivhttp2consts.h>

namespace kiv {

struct TH2FrameHeader {
  uint32_t Length = 0;
  uint8_t FrameType = 0;
  uint8_t Flags = 0;
  uint32_t StreamId = 0;

  bool Has(uint8_t flag) const { return (Flags & flag) != 0; }
};

struct TH2SettingsPair {
  uint16_t Identifier = 0;
  uint32_t Value = 0;

  bool operator==(const TH2SettingsPair&) const = default;
};
using TH2SettingsArray = std::vector<TH2SettingsPair>;

constexpr bool IsKnownFrameType(uint8_t type) { return type <= H2_FRAME_CONTINUATION; }

TH2FrameHeader ReadFrameHeader(TStream& stream);
void WriteFrameHeader(TStream& stream, const TH2FrameHeader& header);

// Reads and drops a payload that is of no interest.
void SkipBytes(TStream& stream, size_t count);

// The readers drop padding and priority, but give the stream that a HEADERS frame with H2_FLAG_PRIORITY
// depends on to a `dependency` that is not null. The writers add H2_FLAG_PADDED if there is padding.
TBytes ReadDataFrame(TStream& stream, const TH2FrameHeader& header);
void WriteDataFrame(TStream& stream, uint32_t streamId, TByteSpan data, uint8_t flags, uint8_t padLength = 0);
TBytes ReadHeadersFrame(TStream& stream, const TH2FrameHeader& header, uint32_t* dependency = nullptr);
void WriteHeadersFrame(TStream& stream, uint32_t streamId, TByteSpan fragment, uint8_t flags,
                       uint8_t padLength = 0);

TBytes ReadContinuationFrame(TStream& stream, const TH2FrameHeader& header);
void WriteContinuationFrame(TStream& stream, uint32_t streamId, TByteSpan fragment, uint8_t flags);

// With H2_FLAG_ACK no settings are written.
TH2SettingsArray ReadSettingsFrame(TStream& stream, const TH2FrameHeader& header);
void WriteSettingsFrame(TStream& stream, const TH2SettingsArray& settings, uint8_t flags = 0);

uint32_t ReadWindowUpdateFrame(TStream& stream, const TH2FrameHeader& header);
void WriteWindowUpdateFrame(TStream& stream, uint32_t streamId, uint32_t increment);

TH2ErrorCode ReadRstStreamFrame(TStream& stream, const TH2FrameHeader& header);
void WriteRstStreamFrame(TStream& stream, uint32_t streamId, TH2ErrorCode errorCode);

// The reader returns the debug data.
TBytes ReadGoawayFrame(TStream& stream, const TH2FrameHeader& header, uint32_t& lastStreamId,
                       TH2ErrorCode& errorCode);
void WriteGoawayFrame(TStream& stream, uint32_t lastStreamId, TH2ErrorCode errorCode,
                      TByteSpan debugData = {});

// The data is cut or filled with zeros to 8 bytes.
TBytes ReadPingFrame(TStream& stream, const TH2FrameHeader& header);
void WritePingFrame(TStream& stream, TByteSpan data, uint8_t flags = 0);

// Completes the fragment of a HEADERS frame with the CONTINUATION frames that follow it, of which there may
// be H2MaxContinuationFrames. The other two limits are on the whole block and on each frame; 0 means none.
// Adds to `emptyFrames`, unless it is null, the CONTINUATION frames that carried nothing and did not end the
// block.
TBytes AssembleHeaderBlock(TStream& stream, const TH2FrameHeader& headers, TBytes firstFragment,
                           size_t maxContinuationBytes, uint32_t maxFrameSize, size_t* emptyFrames = nullptr);

// For a reader that takes a header block a frame at a time: the header of the next CONTINUATION frame of the
// block that `headers` began, checked as AssembleHeaderBlock checks it, and the check that `count` frames
// have come so far leaves room for one more.
TH2FrameHeader ReadContinuationHeader(TStream& stream, const TH2FrameHeader& headers, uint32_t maxFrameSize);
void RequireContinuationRoom(size_t count);

}  // namespace kiv
