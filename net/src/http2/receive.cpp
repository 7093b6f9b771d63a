// What the client's frames do to a connection.
//
// Bodies are collected whole. The connection's window is filled up again when half of it is used; a stream's
// window grows beyond its first only by what the budget of all connections sets aside for it, so that bodies
// wait for memory instead of being refused. A client that sends beyond a window breaks the protocol.

#include <kiv/net/kivhttp2connection.h>

#include <algorithm>

#include <kiv/core/numbertext.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/ticks.h>

#include "http2/budget.h"
#include "http2/bufferedtransport.h"
#include "http2/fields.h"

namespace kiv {
namespace {

constexpr uint32_t ReceiveWindow = 1 << 20;  // Of the connection.
// Of each stream, before the budget has set anything aside for it: what a request that must wait for the
// budget may send meanwhile. It is the window that a client assumes until it has our settings, so that the
// two sides agree from the start.
constexpr uint32_t StreamWindow = H2DefaultWindowSize;
// The most that the budget sets aside at once for a body of unknown size.
constexpr size_t BodyChunk = 1 << 20;
constexpr int64_t CreditRetryPeriod = 10;  // Milliseconds.
constexpr uint32_t PriorityFrameSize = 5;
constexpr uint32_t StreamIdBits = 0x7FFFFFFF;
constexpr int64_t ShedCheckPeriod = 1'000;  // Milliseconds.

[[noreturn]] void FailProtocol(const char* message) { throw EH2FrameError(H2_PROTOCOL_ERROR, message); }

void CheckSizeAndScope(const TH2FrameHeader& header) {
  if (header.Length > H2DefaultFrameSize) {
    throw EH2FrameError(H2_FRAME_SIZE_ERROR, "frame length exceeds MaxFrameSize (§4.2)");
  }
  const uint8_t type = header.FrameType;
  if (!IsKnownFrameType(type) || type == H2_FRAME_WINDOW_UPDATE) return;
  const bool forConnection = type == H2_FRAME_SETTINGS || type == H2_FRAME_PING || type == H2_FRAME_GOAWAY;
  if (forConnection && header.StreamId != 0) FailProtocol("connection frame with a stream id");
  if (!forConnection && header.StreamId == 0) FailProtocol("stream frame without a stream id");
}

// Frames that make this side answer, or that do nothing, and so are counted against a flood, as are DATA and
// CONTINUATION frames that carry nothing and WINDOW_UPDATE frames that neither let data go nor give back
// credit for data that was sent.
bool IsControlFrame(const TH2FrameHeader& header) {
  switch (header.FrameType) {
    case H2_FRAME_SETTINGS:
    case H2_FRAME_PING:
    case H2_FRAME_PRIORITY:
      return true;
    default:
      return !IsKnownFrameType(header.FrameType);
  }
}

// What a header list takes in memory, as near as can be told: texts longer than a string holds in itself
// take memory of their own.
size_t HeldBytesOf(const THpackFieldList& fields) {
  static const size_t inPlace = std::string().capacity();
  const auto heapPart = [](const std::string& text) {
    return text.capacity() > inPlace ? text.capacity() + 1 : 0;
  };
  size_t bytes = fields.capacity() * sizeof(THpackField);
  for (const THpackField& field : fields) bytes += heapPart(field.Name) + heapPart(field.Value);
  return bytes;
}

bool ContentLengthIs(const THpackFieldList& fields, size_t size) {
  return std::ranges::all_of(fields, [&](const THpackField& field) {
    return std::string_view(field.Name) != "content-length" || ParseIntOr(field.Value, NoSizeLimit) == size;
  });
}

}  // namespace

void TH2Connection::Run() {
  const TSheddable sheddable(*this);
  try {
    if (!FTransport->HasInput()) return;
    FDeadline = TickMilliseconds() + FLimits.FirstRequestTimeout;
    FTransport->ReadDeadline = FDeadline;
    ExchangePrefaces();
    // What a client sends after its GOAWAY is still answered, as far as it has come.
    while (!(FPeerIsLeaving && FStreams.empty() && !FTransport->HasBufferedInput()) && AwaitFrame()) {
      try {
        HandleFrame(ReadFrameHeader(*FTransport));
      } catch (const EH2StreamError& error) {
        Reset(error);
      }
    }
  } catch (const EH2FrameError& error) {
    WriteGoawayFrame(*FTransport, FLastStreamId, error.ErrorCode, AsBytes(error.what()));
    FTransport->Flush();
    throw;
  }
  FTransport->Flush();
}

void TH2Connection::ExchangePrefaces() {
  WriteSettingsFrame(*FTransport, {{H2_SETTINGS_MAX_CONCURRENT_STREAMS, FLimits.MaxConcurrentStreams},
                                   {H2_SETTINGS_INITIAL_WINDOW_SIZE, StreamWindow},
                                   {H2_SETTINGS_MAX_HEADER_LIST_SIZE, FLimits.MaxHeaderListSize}});
  OfferCredit();

  // Byte by byte, so that a short request in another protocol is not left waiting.
  for (const char expected : H2ClientPreface) {
    if (FTransport->ReadBytes(1)[0] != expected) FailProtocol("invalid connection preface (§3.4)");
  }
  const TH2FrameHeader header = ReadFrameHeader(*FTransport);
  if (header.FrameType != H2_FRAME_SETTINGS || header.Has(H2_FLAG_ACK)) {
    FailProtocol("first frame is not SETTINGS (§3.4)");
  }
  HandleFrame(header);
}

// With WaitForInput, no wait for a frame outlasts the deadline; without it, the wait is the transport's to
// bound. Once a frame has begun,
// the rest of it must come by the deadline, or within IdleTimeout if that is later, or a client could hold
// the connection by sending a byte at a time.
bool TH2Connection::AwaitFrame() {
  FTransport->ReadDeadline = 0;
  if (WaitForInput && !FTransport->HasBufferedInput()) {
    FTransport->ReleaseMemory();
    // In slices, so that a connection that others have shed goes soon, and one whose streams wait for
    // credit gets it soon after the budget has room.
    for (bool hasInput = false; !hasInput;) {
      CheckShed();
      if (FCreditWaits) CreditWaitingStreams();
      FTransport->Flush();
      const int64_t left = FDeadline - TickMilliseconds();
      if (left < 0) throw EH2FrameError(H2_NO_ERROR, FDeadlineMessage);
      const int64_t slice = FCreditWaits ? CreditRetryPeriod : ShedCheckPeriod;
      hasInput = WaitForInput(static_cast<int>(std::min<int64_t>(left, slice)));
    }
  }
  if (!FTransport->HasInput()) return false;
  FTransport->ReadDeadline = std::max(FDeadline, TickMilliseconds() + FLimits.IdleTimeout);
  return true;
}

void TH2Connection::HandleFrame(const TH2FrameHeader& header) {
  // A whole request is what the deadline waits for, so it is served however late it comes.
  if (header.FrameType != H2_FRAME_HEADERS || !header.Has(H2_FLAG_END_STREAM)) CheckDeadline();
  CheckShed();
  CheckSizeAndScope(header);
  if (IsControlFrame(header)) CountControlFrame();
  switch (header.FrameType) {
    case H2_FRAME_DATA:
      return HandleData(header);
    case H2_FRAME_HEADERS:
      return HandleHeaders(header);
    case H2_FRAME_RST_STREAM:
      return HandleRstStream(header);
    case H2_FRAME_SETTINGS:
      return HandleSettings(header);
    case H2_FRAME_PING:
      return HandlePing(header);
    case H2_FRAME_GOAWAY:
      return HandleGoaway(header);
    case H2_FRAME_WINDOW_UPDATE:
      return HandleWindowUpdate(header);
    case H2_FRAME_PUSH_PROMISE:
      FailProtocol("PUSH_PROMISE from a client (§8.4)");
    case H2_FRAME_CONTINUATION:
      FailProtocol("CONTINUATION outside a header block (§6.10)");
    case H2_FRAME_PRIORITY:
      return HandlePriority(header);
    default:
      return SkipBytes(*FTransport, header.Length);
  }
}

void TH2Connection::HandleHeaders(const TH2FrameHeader& header) {
  const uint32_t id = header.StreamId;
  if (id % 2 == 0) FailProtocol("a client's stream id must be odd (§5.1.1)");

  // Even a block that is refused is decoded, as it changes the compression table.
  uint32_t dependency = 0;
  const size_t blockSize = ReadHeaderBlock(header, ReadHeadersFrame(*FTransport, header, &dependency));
  std::optional<THpackFieldList> fields = FDecoder.Finish();
  // Decoding a block beyond the limit costs as much as that many blocks within it, each refused with a reset,
  // and counts as those resets: else such blocks would let a client keep the server decoding without end.
  const bool isOversized = FLimits.MaxContinuationBytes != 0 && blockSize > FLimits.MaxContinuationBytes;
  if (isOversized) CountReset(blockSize / FLimits.MaxContinuationBytes);

  TOpenStream* stream = Find(id);
  if (!stream && !IsIdle(id)) {
    if (WasResetHere(id)) return;
    if (!FUsedIds.Contains(id)) FailProtocol("HEADERS on a stream that was passed over (§5.1.1)");
    throw EH2FrameError(H2_STREAM_CLOSED, "HEADERS on a closed stream (§5.1)");
  }
  if (!stream) FUsedIds.Add(id);
  FLastStreamId = std::max(FLastStreamId, id);
  if (dependency == id && header.Has(H2_FLAG_PRIORITY))
    throw EH2StreamError(H2_PROTOCOL_ERROR, id, "stream depends on itself (§5.3.1)");
  if (isOversized)
    throw EH2StreamError(H2_ENHANCE_YOUR_CALM, id, "header block exceeds MaxContinuationBytes");
  if (!fields) throw EH2StreamError(H2_ENHANCE_YOUR_CALM, id, "header list exceeds MaxHeaderListSize");

  if (!stream) {
    if (FStreams.size() >= FLimits.MaxConcurrentStreams) {
      throw EH2StreamError(H2_REFUSED_STREAM, id, "streams exceed MaxConcurrentStreams");
    }
    stream = &Open(id, std::move(*fields));
    if (OnRequestHeaders) {
      OnRequestHeaders(*this, id, stream->Headers);
      stream = Find(id);  // It may have been answered at once, and what else comes is not wanted.
      if (!stream && !header.Has(H2_FLAG_END_STREAM))
        Reset(EH2StreamError(H2_NO_ERROR, id, "answered before the request ended (§8.1)"));
      if (!stream) return;
    }
  } else if (stream->RequestEnded) {
    throw EH2StreamError(H2_STREAM_CLOSED, id, "HEADERS after the end of the request (§5.1)");
  } else if (!header.Has(H2_FLAG_END_STREAM)) {
    throw EH2StreamError(H2_PROTOCOL_ERROR, id, "trailers without END_STREAM (§8.1)");
  } else {
    ValidateH2Trailers(*fields, id);
  }
  if (header.Has(H2_FLAG_END_STREAM)) return EndRequestAndCredit(id, *stream);
  if (!CreditStream(id, *stream)) FCreditWaits = true;
}

// Decodes the block a frame at a time, so that one beyond the limit costs no more memory than one within it,
// and returns its size as it was sent.
size_t TH2Connection::ReadHeaderBlock(const TH2FrameHeader& header, TBytes firstFragment) {
  size_t blockSize = firstFragment.size();
  FDecoder.Begin(FLimits.MaxHeaderListSize);
  FDecoder.Feed(firstFragment, header.Has(H2_FLAG_END_HEADERS));
  TH2FrameHeader frame = header;
  for (size_t count = 0; !frame.Has(H2_FLAG_END_HEADERS); ++count) {
    RequireContinuationRoom(count);
    frame = ReadContinuationHeader(*FTransport, header, H2DefaultFrameSize);
    if (frame.Length == 0 && !frame.Has(H2_FLAG_END_HEADERS)) CountControlFrame();
    blockSize += frame.Length;
    FDecoder.Feed(ReadContinuationFrame(*FTransport, frame), frame.Has(H2_FLAG_END_HEADERS));
  }
  return blockSize;
}

TH2Connection::TOpenStream& TH2Connection::Open(uint32_t streamId, THpackFieldList headers) {
  const size_t cost = HeldBytesOf(headers);
  if (FHeaders.Held() + cost > FLimits.MaxHeldHeaderBytes) {
    throw EH2StreamError(H2_REFUSED_STREAM, streamId,
                         "header lists of open streams exceed MaxHeldHeaderBytes");
  }
  // A request is not refused for what other connections hold: the one that holds most goes, if any must.
  FHeaders.Add(cost);
  ShedIfOverdrawn();
  size_t expectedSize = SIZE_MAX;
  for (const THpackField& field : headers) {
    if (field.Name == "content-length") expectedSize = ParseIntOr(field.Value, SIZE_MAX);
  }
  if (expectedSize != SIZE_MAX && expectedSize > FLimits.MaxBodySize) {
    FHeaders.Release(cost);
    throw EH2StreamError(H2_ENHANCE_YOUR_CALM, streamId, "body exceeds MaxBodySize");
  }
  // Such a body would wait for credit for ever.
  if (expectedSize != SIZE_MAX && expectedSize > StreamWindow &&
      (expectedSize - StreamWindow > FLimits.MaxServerBufferedBytes ||
       expectedSize + WindowsOfStreams() > FLimits.MaxBufferedBodyBytes)) {
    FHeaders.Release(cost);
    throw EH2StreamError(H2_ENHANCE_YOUR_CALM, streamId, "body exceeds what the budget can hold");
  }
  TOpenStream& stream = FStreams[streamId];
  stream.Headers = std::move(headers);
  stream.HeaderBytes = cost;
  stream.SendWindow = FInitialSendWindow;
  stream.ReceiveWindow = StreamWindow;
  stream.ExpectedSize = expectedSize;
  return stream;
}

void TH2Connection::HandleData(const TH2FrameHeader& header) {
  const uint32_t id = header.StreamId;
  const TBytes data = ReadDataFrame(*FTransport, header);
  if (IsIdle(id)) FailProtocol("DATA on an idle stream (§5.1)");
  if (data.empty() && !header.Has(H2_FLAG_END_STREAM)) CountControlFrame();
  if (header.Length > FReceiveWindow)
    throw EH2FrameError(H2_FLOW_CONTROL_ERROR, "DATA beyond the connection's window (§6.9.1)");
  FReceiveWindow -= header.Length;
  OfferCredit();

  TOpenStream* stream = Find(id);
  if (!stream && WasResetHere(id)) return;
  if (!stream || stream->RequestEnded) {
    throw EH2StreamError(H2_STREAM_CLOSED, id, "DATA after the end of the request (§5.1)");
  }
  if (header.Length > stream->ReceiveWindow)
    throw EH2StreamError(H2_FLOW_CONTROL_ERROR, id, "DATA beyond the stream's window (§6.9.1)");
  stream->ReceiveWindow -= header.Length;
  if (stream->Body.size() + data.size() > std::min(FLimits.MaxBodySize, stream->ExpectedSize)) {
    throw EH2StreamError(H2_ENHANCE_YOUR_CALM, id, "body exceeds MaxBodySize");
  }
  // Of the room that the body makes for more, only what is written to takes memory.
  if (FBodies.Held() + data.size() > FLimits.MaxBufferedBodyBytes) {
    throw EH2StreamError(H2_REFUSED_STREAM, id, "bodies exceed MaxBufferedBodyBytes");
  }
  TakeBody(id, *stream, data.size());
  stream->Body.append(AsText(data));
  Moved(data.size());
  if (header.Has(H2_FLAG_END_STREAM)) return EndRequestAndCredit(id, *stream);
  if (!CreditStream(id, *stream)) FCreditWaits = true;
}

// What the budget set aside for the stream becomes its body, and so does what came within its first window,
// as far as the budget allows.
void TH2Connection::TakeBody(uint32_t streamId, TOpenStream& stream, size_t bytes) {
  const size_t reserved = std::min(bytes, stream.Reserved);
  if (!TakeUncredited(bytes - reserved, FLimits.MaxServerBufferedBytes)) {
    ShedStalled();
    throw EH2StreamError(H2_REFUSED_STREAM, streamId,
                         "first windows of all connections together exceed MaxServerBufferedBytes");
  }
  stream.Uncredited += bytes - reserved;
  FUncredited += bytes - reserved;
  FBodies.Add(bytes);
  stream.Reserved -= reserved;
  FReserved.Release(reserved);
}

// The connection's window is filled up again once half of it is used: the streams' windows bound what comes.
void TH2Connection::OfferCredit() {
  if (FReceiveWindow > ReceiveWindow / 2) return;
  WriteWindowUpdateFrame(*FTransport, 0, static_cast<uint32_t>(ReceiveWindow - FReceiveWindow));
  FReceiveWindow = ReceiveWindow;
}

// A stream gets credit only for what the budget sets aside: for the whole body if its size is known, so
// that the requests that are let go on can end and free what they hold, and the others wait with what they
// have sent. False if it waits.
bool TH2Connection::CreditStream(uint32_t streamId, TOpenStream& stream) {
  if (stream.RequestEnded) return true;
  const size_t left = std::min(FLimits.MaxBodySize, stream.ExpectedSize) - stream.Body.size();
  const size_t wanted = stream.ExpectedSize != SIZE_MAX ? left : std::min(left, BodyChunk);
  const auto window = static_cast<size_t>(stream.ReceiveWindow);
  if (window >= wanted || (stream.ExpectedSize == SIZE_MAX && window > wanted / 2)) return true;
  const size_t grant = wanted - window;
  if (FBodies.Held() + FReserved.Held() + grant + WindowsOfStreams() > FLimits.MaxBufferedBodyBytes)
    return false;
  if (!FReserved.TryAdd(grant, FLimits.MaxServerBufferedBytes)) {
    if (window == 0) ShedStalled();
    return false;
  }
  stream.Reserved += grant;
  stream.ReceiveWindow += static_cast<int64_t>(grant);
  WriteWindowUpdateFrame(*FTransport, streamId, static_cast<uint32_t>(grant));
  return true;
}

// What the streams of the connection may send before any credit, which a connection's bodies must leave room
// for.
size_t TH2Connection::WindowsOfStreams() const { return size_t{FLimits.MaxConcurrentStreams} * StreamWindow; }

void TH2Connection::CreditWaitingStreams() {
  bool waits = false;
  for (auto& [id, stream] : FStreams) waits |= !CreditStream(id, stream);
  FCreditWaits = waits;
}

// What the request held is free once it has been handled, and may let others go on.
void TH2Connection::EndRequestAndCredit(uint32_t streamId, TOpenStream& stream) {
  EndRequest(streamId, stream);
  if (FCreditWaits) CreditWaitingStreams();
}

void TH2Connection::EndRequest(uint32_t streamId, TOpenStream& stream) {
  // The response may close the stream while the handler still reads these, and the handler may take the body,
  // so they stay charged until it has returned.
  THpackFieldList headers = std::move(stream.Headers);
  std::string body = std::exchange(stream.Body, {});
  const size_t headerBytes = std::exchange(stream.HeaderBytes, 0);
  const size_t bodyBytes = body.size();
  const size_t uncredited = std::exchange(stream.Uncredited, 0);
  FReserved.Release(std::exchange(stream.Reserved, 0));
  const TScopeExit release([&] {
    FHeaders.Release(headerBytes);
    FBodies.Release(bodyBytes);
    FUncredited -= uncredited;
    ReleaseUncredited(uncredited);
    FHandling.Release(FHandling.Held());
  });
  stream.RequestEnded = true;
  if (!ContentLengthIs(headers, bodyBytes)) {
    throw EH2StreamError(H2_PROTOCOL_ERROR, streamId, "content-length differs from the body (§8.1.1)");
  }
  try {
    OnRequestReady(*this, streamId, headers, body);
    // A response that waits for a window is progress once it has gone out.
    if (const TOpenStream* open = Find(streamId); !open || open->Backlog.empty()) Progress();
  } catch (const EH2StreamError&) {
    throw;
  } catch (const std::exception& error) {
    throw EH2StreamError(H2_INTERNAL_ERROR, streamId, error.what());
  }
}

// A stream error would be the answer, but the stream may be idle, and so not one to reset.
void TH2Connection::HandlePriority(const TH2FrameHeader& header) {
  if (header.Length != PriorityFrameSize)
    throw EH2FrameError(H2_FRAME_SIZE_ERROR, "PRIORITY length must be 5");
  const uint32_t dependency =
      LoadBE<uint32_t>(FTransport->ReadBytes(PriorityFrameSize).data()) & StreamIdBits;
  if (dependency == header.StreamId) FailProtocol("stream depends on itself (§5.3.1)");
}

void TH2Connection::HandleRstStream(const TH2FrameHeader& header) {
  ReadRstStreamFrame(*FTransport, header);
  if (IsIdle(header.StreamId)) FailProtocol("RST_STREAM on an idle stream (§6.4)");
  Close(header.StreamId);
  CountReset();
}

void TH2Connection::HandleSettings(const TH2FrameHeader& header) {
  for (const TH2SettingsPair setting : ReadSettingsFrame(*FTransport, header)) ApplySetting(setting);
  if (header.Has(H2_FLAG_ACK)) return;
  WriteSettingsFrame(*FTransport, {}, H2_FLAG_ACK);
  SendBacklogs();
}

void TH2Connection::ApplySetting(TH2SettingsPair setting) {
  const uint32_t value = setting.Value;
  switch (setting.Identifier) {
    case H2_SETTINGS_HEADER_TABLE_SIZE:
      return FEncoder.SetTableSize(value);
    case H2_SETTINGS_ENABLE_PUSH:
      if (value > 1) FailProtocol("invalid ENABLE_PUSH (§6.5.2)");
      return;
    case H2_SETTINGS_MAX_FRAME_SIZE:  // Only checked: we never send more than the least that is allowed.
      if (value < H2DefaultFrameSize || value > H2MaxFrameSize)
        FailProtocol("invalid MAX_FRAME_SIZE (§6.5.2)");
      return;
    case H2_SETTINGS_INITIAL_WINDOW_SIZE: {
      int64_t widest = value;
      for (auto& [id, stream] : FStreams)
        widest = std::max(widest, stream.SendWindow += value - FInitialSendWindow);
      if (widest > H2MaxWindowSize)
        throw EH2FrameError(H2_FLOW_CONTROL_ERROR, "window exceeds 2^31-1 (§6.9.2)");
      FInitialSendWindow = value;
    }
  }
}

void TH2Connection::HandlePing(const TH2FrameHeader& header) {
  const TBytes data = ReadPingFrame(*FTransport, header);
  if (!header.Has(H2_FLAG_ACK)) WritePingFrame(*FTransport, data, H2_FLAG_ACK);
}

void TH2Connection::HandleGoaway(const TH2FrameHeader& header) {
  uint32_t lastStreamId = 0;
  TH2ErrorCode errorCode{};
  ReadGoawayFrame(*FTransport, header, lastStreamId, errorCode);
  FPeerIsLeaving = true;
}

void TH2Connection::HandleWindowUpdate(const TH2FrameHeader& header) {
  const uint32_t id = header.StreamId;
  const uint32_t increment = ReadWindowUpdateFrame(*FTransport, header);
  if (id != 0 && IsIdle(id)) FailProtocol("WINDOW_UPDATE on an idle stream (§5.1)");
  // Credit returned for data that went out is what an honest client sends, however often. Only the rest,
  // unless it lets data go, counts against a flood.
  uint64_t& unreturned = id == 0 ? FUnreturnedCredit : FUnreturnedStreamCredit;
  const bool returnsCredit = increment != 0 && increment <= unreturned;
  unreturned -= std::min<uint64_t>(unreturned, increment);
  TOpenStream* stream = Find(id);
  if (id != 0 && !stream) return returnsCredit ? void() : CountControlFrame();

  const auto fail = [&](TH2ErrorCode code, const char* message) {
    if (stream) throw EH2StreamError(code, id, message);
    throw EH2FrameError(code, message);
  };
  int64_t& window = stream ? stream->SendWindow : FSendWindow;
  if (increment == 0) fail(H2_PROTOCOL_ERROR, "WINDOW_UPDATE of 0 (§6.9)");
  if (window + increment > H2MaxWindowSize) fail(H2_FLOW_CONTROL_ERROR, "window exceeds 2^31-1 (§6.9.1)");
  window += increment;
  const int64_t connectionWindow = FSendWindow;
  stream ? SendBacklog(id, *stream) : SendBacklogs();
  if (!returnsCredit && FSendWindow == connectionWindow) CountControlFrame();
}

}  // namespace kiv
