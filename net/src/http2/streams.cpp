// The life of a connection's streams, and what is sent on them. Only open streams have a record: the others
// are idle or closed, according to their id.

#include <kiv/net/kivhttp2connection.h>

#include <algorithm>

#include <kiv/core/ticks.h>

#include "http2/budget.h"
#include "http2/bufferedtransport.h"

namespace kiv {
namespace {

// Takes as much off the front as a frame holds.
TByteSpan TakeFrameful(TByteSpan& bytes) {
  const TByteSpan piece = bytes.first(std::min<size_t>(bytes.size(), H2DefaultFrameSize));
  bytes = bytes.subspan(piece.size());
  return piece;
}

}  // namespace

TH2Connection::TOpenStream* TH2Connection::Find(uint32_t streamId) {
  const auto found = FStreams.find(streamId);
  return found != FStreams.end() ? &found->second : nullptr;
}

// Searches from the newest entry. Reset keeps at most MaxResets ids, so an older one counts as not
// reset.
bool TH2Connection::WasResetHere(uint32_t streamId) const {
  return std::find(FResetHere.rbegin(), FResetHere.rend(), streamId) != FResetHere.rend();
}

// Gives back what the stream holds in the shared budgets and erases its record, so pointers and
// references to it dangle afterwards. An id without a record is ignored.
void TH2Connection::Close(uint32_t streamId) {
  if (auto closed = FStreams.extract(streamId)) {
    FBodies.Release(closed.mapped().Body.size());
    FReserved.Release(closed.mapped().Reserved);
    FUncredited -= closed.mapped().Uncredited;
    ReleaseUncredited(closed.mapped().Uncredited);
    FHeaders.Release(closed.mapped().HeaderBytes);
    DropBacklog(closed.mapped());
  }
}

void TH2Connection::Reset(const EH2StreamError& error) {
  // A handler that fails after its whole response has gone out takes nothing back.
  if (error.ErrorCode != H2_INTERNAL_ERROR || Find(error.StreamId)) {
    WriteRstStreamFrame(*FTransport, error.StreamId, error.ErrorCode);
    Close(error.StreamId);
    FResetHere.push_back(error.StreamId);
    if (FResetHere.size() > FLimits.MaxResets) FResetHere.pop_front();
    // Comes last because it may throw: by then the frame is written and the record is gone.
    CountReset();
  }
  if (OnStreamError) OnStreamError(error);
}

// A period starts with the first event after the previous one has run out. With `most` at 100, the
// hundredth event still passes and the next one throws.
void TH2Connection::TRateCounter::Add(uint32_t most, int64_t period, const char* message, size_t count) {
  if (const int64_t now = TickMilliseconds(); now >= PeriodEnd) {
    PeriodEnd = now + period;
    Events = 0;
  }
  Events += count;
  if (Events > most) throw EH2FrameError(H2_ENHANCE_YOUR_CALM, message);
}

bool TH2Connection::TIdRuns::Contains(uint32_t id) const {
  return std::ranges::any_of(FRuns, [id](const auto& run) { return run.first <= id && id <= run.second; });
}

void TH2Connection::TIdRuns::Add(uint32_t id) {
  // Ids of one side go up by 2: 1, 3 and 5 become a single run from 1 to 5, and 9 then starts
  // another. Past MaxRuns the oldest run is forgotten.
  if (!FRuns.empty() && FRuns.back().second + 2 == id) {
    FRuns.back().second = id;
    return;
  }
  FRuns.emplace_back(id, id);
  if (FRuns.size() > MaxRuns) FRuns.pop_front();
}

void TH2Connection::CountReset(size_t count) {
  FResets.Add(FLimits.MaxResets, FLimits.ResetPeriod, "resets exceed MaxResets", count);
}

void TH2Connection::CountControlFrames(size_t count) {
  if (count == 0) return;
  FControlFrames.Add(FLimits.MaxControlFrames, FLimits.ControlFramePeriod,
                     "control frames exceed MaxControlFrames", count);
}

void TH2Connection::Progress() {
  FDeadline = TickMilliseconds() + FLimits.IdleTimeout;
  FDeadlineMessage = "no progress within IdleTimeout";
  FMovedSinceProgress = 0;
}

// A reader that takes a byte at a time, or a writer that sends one, keeps a stream alive but makes no
// progress.
void TH2Connection::Moved(size_t dataBytes) {
  FMovedSinceProgress += dataBytes;
  if (FMovedSinceProgress >= H2DefaultFrameSize) Progress();
}

void TH2Connection::CheckDeadline() const {
  if (TickMilliseconds() <= FDeadline) return;
  throw EH2FrameError(H2_NO_ERROR, FDeadlineMessage);
}

void TH2Connection::SendHeaders(uint32_t streamId, const THpackFieldList& fields, uint8_t flags) {
  const TOpenStream* stream = Find(streamId);
  if (!stream || stream->EndsWithBacklog) return;
  if (!stream->Backlog.empty())
    throw EH2StreamError(H2_INTERNAL_ERROR, streamId, "HEADERS would overtake DATA");

  // Encoded only after the checks: HPACK state builds from block to block, so a block encoded but
  // not sent could leave the peer's table out of step.
  const TBytes block = FEncoder.Encode(fields);
  TByteSpan rest = block;
  // Reads `rest` at the time of the call, so each piece is taken in a statement of its own before
  // its frame is written.
  const auto endFlag = [&]() -> uint8_t { return rest.empty() ? H2_FLAG_END_HEADERS : 0; };
  const TByteSpan first = TakeFrameful(rest);
  WriteHeadersFrame(*FTransport, streamId, first, (flags & H2_FLAG_END_STREAM) | endFlag());
  while (!rest.empty()) {
    const TByteSpan fragment = TakeFrameful(rest);
    WriteContinuationFrame(*FTransport, streamId, fragment, endFlag());
  }
  if (flags & H2_FLAG_END_STREAM) Close(streamId);
}

// Returns how many bytes went out now. With room for 10 of 25 bytes, 10 are written and 15 wait in
// the backlog. While older bytes wait, new ones queue behind them, which keeps the order.
size_t TH2Connection::SendData(uint32_t streamId, TByteSpan data, bool endStream) {
  TOpenStream* stream = Find(streamId);
  if (!stream || stream->EndsWithBacklog) return 0;
  const bool isFirstInLine = stream->Backlog.empty();
  const size_t sent = isFirstInLine ? WriteWithinWindows(streamId, *stream, data, endStream) : 0;
  const TByteSpan waiting = data.subspan(sent);
  // Counted before the append, so a refusal leaves the backlog equal to what Close will release.
  if (!FBacklogs.TryAdd(waiting.size(), FLimits.MaxServerBufferedBytes)) {
    throw EH2StreamError(H2_ENHANCE_YOUR_CALM, streamId,
                         "all connections together exceed MaxServerBufferedBytes");
  }
  Append(stream->Backlog, waiting);
  stream->EndsWithBacklog = endStream;
  if (endStream && stream->Backlog.empty()) Close(streamId);
  return sent;
}

size_t TH2Connection::WriteWithinWindows(uint32_t streamId, TOpenStream& stream, TByteSpan data,
                                         bool endStream) {
  // The peer can push a stream window below zero by lowering its initial window, hence the clamp.
  // With windows of 100 and 40 and 60 bytes of data, 40 go out and the end flag waits for the
  // rest.
  const int64_t count = std::clamp<int64_t>(std::min(FSendWindow, stream.SendWindow), 0, std::ssize(data));
  const bool ends = endStream && count == std::ssize(data);
  if (count == 0 && !ends) return 0;
  FSendWindow -= count;
  stream.SendWindow -= count;
  FUnreturnedCredit += count;
  FUnreturnedStreamCredit += count;
  Moved(count);

  TByteSpan rest = data.first(count);
  // Runs once even without data, so that a bare end of stream goes out as an empty DATA frame,
  // which needs no window.
  do {
    const TByteSpan piece = TakeFrameful(rest);
    WriteDataFrame(*FTransport, streamId, piece, ends && rest.empty() ? H2_FLAG_END_STREAM : 0);
  } while (!rest.empty());
  return count;
}

void TH2Connection::SendBacklog(uint32_t streamId, TOpenStream& stream) {
  if (stream.Backlog.empty()) return;
  const TByteSpan waiting = TByteSpan(stream.Backlog).subspan(stream.BacklogSent);
  stream.BacklogSent += WriteWithinWindows(streamId, stream, waiting, stream.EndsWithBacklog);
  // Sent bytes stay in the backlog and in its budget until the last one is out; BacklogSent marks
  // where to go on.
  if (stream.BacklogSent < stream.Backlog.size()) return;
  Progress();
  // The last DATA frame has carried the end flag. `stream` no longer exists after this call.
  if (stream.EndsWithBacklog) return Close(streamId);
  DropBacklog(stream);
}

void TH2Connection::DropBacklog(TOpenStream& stream) {
  // Releases the full size, sent part included, just as SendData added it, so it must run before
  // the backlog is emptied.
  FBacklogs.Release(stream.Backlog.size());
  stream.Backlog = {};
  stream.BacklogSent = 0;
}

void TH2Connection::SendBacklogs() {
  // Stops once the connection window is used up; the streams further on wait for a later call.
  for (auto next = FStreams.begin(); next != FStreams.end() && FSendWindow > 0;) {
    auto& [id, stream] = *next++;  // Sending may close it.
    SendBacklog(id, stream);
  }
}

}  // namespace kiv
