/*
 * Creates the streams of a connection, finds them for incoming frames and indexes those that need
 * sending. Bidirectional and unidirectional streams have separate counters and limits, and a
 * stream's ID follows from its index, kind and opener. Refresh has to run after a stream's state
 * changes, since it files the stream under its needs by position and lists it for removal once
 * claimed and closed. RemoveClosed later erases the listed streams, which ends pointers handed out
 * for them, and raises the peer's stream limit for those it had opened.
 */
#include <algorithm>

#include <kiv/core/stringmap.h>
#include <kivquic/streams.h>

namespace kivquic {
namespace {

constexpr uint64_t IndexOf(uint64_t id) { return id >> 2; }

// Index 3 of a unidirectional stream opened by the server gives 12 | 2 | 1 = 15.
constexpr uint64_t MakeId(uint64_t index, bool bidi, bool serverInitiated) {
  return index << 2 | (bidi ? 0 : 2) | (serverInitiated ? 1 : 0);
}

// How much the side that sent these parameters is first willing to receive on a stream.
uint64_t InitialLimit(const TQuicTransportParams& params, uint64_t id, bool openedByThatSide) {
  if (!QuicStreamIsBidi(id)) return params.InitialMaxStreamDataUni;
  return openedByThatSide ? params.InitialMaxStreamDataBidiLocal : params.InitialMaxStreamDataBidiRemote;
}

}  // namespace

TQuicStreamMap::TQuicStreamMap(bool isServer, const TQuicTransportParams& localParams)
    : FIsServer(isServer), FLocalParams(localParams) {
  FKinds[true].LocalMax = localParams.InitialMaxStreamsBidi;
  FKinds[false].LocalMax = localParams.InitialMaxStreamsUni;
}

void TQuicStreamMap::SetPeerParams(const TQuicTransportParams& params) {
  FPeerParams = params;
  FKinds[true].PeerMax = params.InitialMaxStreamsBidi;
  FKinds[false].PeerMax = params.InitialMaxStreamsUni;
  // The peer's parameters call a stream local if the peer opened it, hence the negation.
  for (auto& [id, stream] : FStreams) stream.SendMax = InitialLimit(params, id, !IsLocal(id));
  RefreshAll();
}

void TQuicStreamMap::OnMaxStreams(bool bidi, uint64_t value) {
  TKind& kind = FKinds[bidi];
  if (value <= kind.PeerMax) return;
  // Refresh files no needs for local streams at or above the limit, so raising it matters only if
  // some were opened beyond the old one.
  const bool someWereHeld = kind.LocalOpened > kind.PeerMax;
  kind.PeerMax = value;
  if (someWereHeld) RefreshAll();
}

TQuicStream& TQuicStreamMap::CreateStream(uint64_t id) {
  const bool local = IsLocal(id);
  const bool bidi = QuicStreamIsBidi(id);
  const TQuicStream stream(id, local || bidi, !local || bidi, InitialLimit(FPeerParams, id, !local),
                           InitialLimit(FLocalParams, id, local));
  TQuicStream& added = FStreams.emplace(id, stream).first->second;
  added.Position = FNextPosition++;
  added.Claimed = local;
  return added;
}

TQuicStream* TQuicStreamMap::OpenLocal(bool bidi) {
  TKind& kind = FKinds[bidi];
  if (kind.LocalOpened >= kind.PeerMax) return nullptr;
  return &CreateStream(MakeId(kind.LocalOpened++, bidi, FIsServer));
}

TQuicStream* TQuicStreamMap::GetForFrame(uint64_t id, bool sendingPart) {
  const bool bidi = QuicStreamIsBidi(id);
  TKind& kind = FKinds[bidi];
  // On a unidirectional stream the opener alone sends, so a frame about the sending part fits a
  // local stream, and one about the receiving part a stream of the peer.
  if (!bidi && sendingPart != IsLocal(id)) {
    throw EQuicError(qecStreamState, "Frame for the wrong direction of a unidirectional stream");
  }
  if (IsLocal(id)) {
    if (IndexOf(id) >= kind.LocalOpened)
      throw EQuicError(qecStreamState, "Frame for a stream that was not opened");
    // Null here means that the stream was opened and has been removed since.
    return Find(id);
  }

  if (IndexOf(id) >= kind.LocalMax) throw EQuicError(qecStreamLimit, "Stream ID beyond the stream limit");
  // A frame for one index opens the lower ones too: with one stream open, index 3 creates 1, 2 and
  // 3 and queues them in that order.
  for (; kind.PeerOpened <= IndexOf(id); ++kind.PeerOpened) {
    FAcceptQueue.push_back(CreateStream(MakeId(kind.PeerOpened, bidi, !FIsServer)).Id);
  }
  return Find(id);
}

TQuicStream* TQuicStreamMap::Find(uint64_t id) { return kiv::FindValue(FStreams, id); }

const TQuicStream* TQuicStreamMap::Find(uint64_t id) const { return kiv::FindValue(FStreams, id); }

TQuicStream* TQuicStreamMap::Accept() {
  if (FAcceptQueue.empty()) return nullptr;
  TQuicStream& stream = FStreams.at(FAcceptQueue.front());
  FAcceptQueue.pop_front();
  stream.Claimed = true;
  // The stream may have closed before it was claimed, and Refresh lists only claimed streams for
  // removal.
  Refresh(stream);
  return &stream;
}

void TQuicStreamMap::Refresh(TQuicStream& stream) {
  const bool held = IsLocal(stream.Id) && IndexOf(stream.Id) >= PeerMaxStreams(QuicStreamIsBidi(stream.Id));
  const auto note = [&](TQuicStreamNeed need, bool hasIt) {
    if (hasIt && !held) {
      FNeeding[need].try_emplace(stream.Position, &stream);
    } else {
      FNeeding[need].erase(stream.Position);
    }
  };
  const bool wantsToSend = stream.WantsToSend();
  note(qsnControl, stream.HasControlFrames());
  note(qsnStart, wantsToSend && stream.Send.NextOffset() == 0);
  note(qsnData, wantsToSend);
  if (stream.Claimed && stream.IsClosed()) FClosed.push_back(stream.Id);
}

void TQuicStreamMap::RefreshAll() {
  for (auto& [id, stream] : FStreams) Refresh(stream);
}

// The search includes the position itself, so a caller going round passes one more than the last
// it served and starts again at 0 on null.
TQuicStream* TQuicStreamMap::NextNeeding(TQuicStreamNeed need, uint64_t position) const {
  const auto found = FNeeding[need].lower_bound(position);
  return found == FNeeding[need].end() ? nullptr : found->second;
}

size_t TQuicStreamMap::RemoveClosed() {
  size_t freed = 0;
  for (const uint64_t id : FClosed) {
    const TQuicStream* stream = Find(id);
    if (!stream || !stream->IsClosed()) continue;  // Listed twice, or reset since.
    freed += stream->Recv.Held();
    if (stream->CanReceive && stream->Recv.FinalSize()) {
      const std::pair ended{id, *stream->Recv.FinalSize()};
      // Once full, the list of ended streams is a ring in which the new entry replaces the oldest,
      // at FNextEnded.
      if (FEnded.size() < QuicMaxEndedStreams) {
        FEnded.push_back(ended);
      } else {
        FEnded[FNextEnded] = ended;
        FNextEnded = (FNextEnded + 1) % QuicMaxEndedStreams;
      }
    }
    // FNeeding holds plain pointers into FStreams, so these entries have to go along with the
    // stream.
    for (auto& needing : FNeeding) needing.erase(stream->Position);
    FStreams.erase(id);
    if (IsLocal(id)) continue;

    std::erase(FAcceptQueue, id);  // It may have been read to its end without being accepted.
    TKind& kind = FKinds[QuicStreamIsBidi(id)];
    kind.LocalMax = std::min(kind.LocalMax + 1, QuicMaxStreamCount);
    kind.MaxStreamsPending = true;
  }
  FClosed.clear();
  return freed;
}

std::optional<uint64_t> TQuicStreamMap::EndedFinalSize(uint64_t id) const {
  const auto ended = std::ranges::find(FEnded, id, &std::pair<uint64_t, uint64_t>::first);
  return ended == FEnded.end() ? std::nullopt : std::optional(ended->second);
}

size_t TQuicStreamMap::DropOutOfOrder() {
  size_t left = 0;
  for (auto& [id, stream] : FStreams) {
    stream.Recv.DropOutOfOrder();
    left += stream.Recv.Held();
  }
  return left;
}

void TQuicStreamMap::DropReceived() {
  for (auto& [id, stream] : FStreams) stream.Recv.DropAll();
}

void TQuicStreamMap::Rewind() {
  for (auto& [id, stream] : FStreams) stream.Send.Rewind();
  RefreshAll();
}

}  // namespace kivquic
