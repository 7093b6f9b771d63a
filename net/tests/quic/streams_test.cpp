/*
 * Checks how received stream bytes are put in order, how a send buffer chooses what goes out next,
 * and how streams are opened and removed, with no packets or connection involved. Next spells an
 * outgoing chunk as a short string, and ErrorOf spells an error as its hexadecimal code and
 * message, so expectations are plain text. The steps of a test mostly share one object, so an
 * expectation often depends on the state left by the calls above it.
 */
#include <algorithm>
#include <random>

#include <kivquic/streams.h>

#include "quic/support.h"

namespace kivquic {
namespace {

using kiv::AsBytes;

// "<offset>+<length>", with "!" for a FIN; "-" for nothing.
std::string Next(TQuicSendBuffer& buffer, size_t maxLength, uint64_t limit = QuicNever) {
  // Taking a chunk also marks it as sent, so two calls in a row give different chunks.
  const auto chunk = buffer.NextChunk(maxLength, limit);
  return chunk ? std::to_string(chunk->Offset) + '+' + std::to_string(chunk->Data.size()) +
                     (chunk->Fin ? "!" : "")
               : "-";
}

TEST(QuicStream, PutsOverlappingPiecesInOrderAndCountsThemOnce) {
  TQuicStream stream(0, true, true, 0, 100);
  // The result is how far the highest offset has moved, gaps included: from 0 to 5 + 5 = 10. The
  // later pieces end at 3 and 6, below that mark, and so count 0.
  EXPECT_EQ(stream.OnData(5, AsBytes("fghij"), true), 10u);
  EXPECT_EQ(stream.Recv.Available(), 0u);
  EXPECT_EQ(stream.OnData(0, AsBytes("abc"), false), 0u);
  EXPECT_EQ(kiv::AsText(stream.Recv.ReadAll()), "abc");
  // Bytes 1 and 2 were already read and the f at offset 5 is already held, so only d and e are
  // new. They close the gap up to the end.
  EXPECT_EQ(stream.OnData(1, AsBytes("bcdef"), false), 0u);
  EXPECT_EQ(kiv::AsText(stream.Recv.ReadAll()), "defghij");
  EXPECT_TRUE(stream.Recv.IsFinished());
}

// Pieces of all sizes, overlapping, in a shuffled order: what is read is the stream, and what is held is
// never more than what came, whatever the gaps.
TEST(QuicReassembly, KeepsOnlyWhatCameAndGivesBackTheStream) {
  std::mt19937 random(49);
  TBytes text(200'000);
  for (uint8_t& byte : text) byte = static_cast<uint8_t>(random());
  struct TPiece {
    size_t Offset, Size;
  };
  std::vector<TPiece> pieces;
  for (size_t offset = 0; offset < text.size();) {
    const size_t size = std::min<size_t>(1 + random() % 6000, text.size() - offset);
    pieces.push_back({offset, size});
    // It repeats the tail of the piece: with offset 90 and size 9 it covers 93 to 98.
    if (random() % 4 == 0) pieces.push_back({offset + size / 3, size - size / 3});  // A duplicate.
    offset += size;
  }
  std::ranges::shuffle(pieces, random);

  TQuicReassembly reassembly;
  TBytes read;
  size_t came = 0;
  for (const TPiece& piece : pieces) {
    reassembly.Insert(piece.Offset, TByteSpan(text).subspan(piece.Offset, piece.Size), false);
    came += piece.Size;
    EXPECT_LE(reassembly.Buffered(), came);
    // Reading now and then moves the front forward, so later duplicates can lie behind what was
    // already read.
    if (random() % 3 == 0) kiv::Append(read, reassembly.ReadAll());
  }
  kiv::Append(read, reassembly.ReadAll());
  EXPECT_TRUE(read == text);
  EXPECT_EQ(reassembly.Held(), 0u);
}

TEST(QuicStream, HoldsThePeerToItsLimits) {
  TQuicStream stream(0, true, true, 0, 4000);
  stream.OnData(10, AsBytes("ab"), false);
  // A final size of 10 contradicts the bytes held up to 12. The refused calls must leave no trace,
  // because the same stream goes on to accept a final size of 3000.
  EXPECT_EQ(ErrorOf([&] { stream.OnData(10, {}, true); }), "6 Final size below received data");
  EXPECT_EQ(ErrorOf([&] { stream.OnData(3999, AsBytes("ab"), false); }),
            "3 Stream data beyond MAX_STREAM_DATA");
  EXPECT_EQ(ErrorOf([&] { stream.OnReset(0, 4001); }), "3 Final size beyond MAX_STREAM_DATA");
  stream.OnData(3000, {}, true);
  EXPECT_EQ(ErrorOf([&] { stream.OnData(3000, AsBytes("a"), false); }),
            "6 Data inconsistent with the final size");

  // The two bytes at 10 form one range, and single bytes at 22, 24, 26 and so on add the rest up
  // to the maximum. The byte at 0 would then be one range too many. The last offset has to stay
  // below the final size of 3000, or another error comes first.
  for (size_t i = 1; i < QuicMaxReceiveRanges; ++i) stream.OnData(20 + 2 * i, AsBytes("a"), false);
  EXPECT_EQ(ErrorOf([&] { stream.OnData(0, AsBytes("a"), false); }), "a Too many gaps in received data");
}

TEST(QuicStream, MovesItsWindowOnceLessThanHalfIsLeft) {
  TQuicStream stream(0, true, true, 0, 100);
  TBytes buffer(50);
  stream.OnData(0, TBytes(51), false);
  // After 50 bytes exactly half of the window of 100 is left, which is not yet less than half. The
  // next read takes the one remaining byte, leaving 49, and the limit becomes 51 + 100 = 151.
  stream.Read(buffer);
  EXPECT_FALSE(stream.MaxStreamDataPending);
  stream.Read(buffer);
  EXPECT_TRUE(stream.MaxStreamDataPending);
  EXPECT_EQ(stream.RecvMax, 151u);
}

TEST(QuicSendBuffer, RepeatsWhatWasLostBeforeNewDataAndBeyondTheLimit) {
  TQuicSendBuffer buffer;
  buffer.Write(TBytes(100));
  EXPECT_EQ(Next(buffer, 40), "0+40");
  EXPECT_EQ(Next(buffer, 50, 80), "40+40");
  buffer.OnAcked(10, 10, false);
  // Bytes 10 to 19 were acknowledged before the loss, so only 0 to 9 and 20 to 39 are due again.
  // They go out even with a limit of 0, since the limit holds back new data only.
  buffer.OnLost(0, 40, false);
  EXPECT_EQ(Next(buffer, 50, 0), "0+10");
  EXPECT_EQ(Next(buffer, 50, 0), "20+20");
  EXPECT_EQ(Next(buffer, 50, 80), "-");
  buffer.OnAcked(0, 40, false);
  EXPECT_EQ(buffer.Buffered(), 60u);
}

TEST(QuicSendBuffer, ALostFinIsSentAgainEvenIfItsRideIsAcknowledgedFirst) {
  TQuicSendBuffer buffer;
  buffer.Write(TBytes(10));
  EXPECT_EQ(Next(buffer, 50), "0+10");
  buffer.Finish();
  EXPECT_EQ(Next(buffer, 50, 10), "10+0!");

  buffer.OnLost(0, 10, false);
  buffer.OnLost(10, 0, true);
  // The copy shows the other course of events: with no late acknowledgement, the FIN travels with
  // the repeated bytes.
  TQuicSendBuffer undisturbed = buffer;
  EXPECT_EQ(Next(undisturbed, 50), "0+10!");
  EXPECT_EQ(Next(undisturbed, 50), "-");

  // The bytes turn out to have arrived, so there is no data left to carry the FIN and it has to go
  // alone.
  buffer.OnAcked(0, 10, false);
  EXPECT_EQ(Next(buffer, 50), "10+0!");
  buffer.OnAcked(10, 0, true);
  EXPECT_TRUE(buffer.AllAcked());
}

TEST(QuicStreamMap, OpensLowerStreamsAndRefusesForbiddenOnes) {
  TQuicStreamMap streams(false, {.InitialMaxStreamsBidi = 3, .InitialMaxStreamsUni = 1});
  // Stream 9 is the peer's third bidirectional one, after 1 and 5, so naming it opens all three
  // and uses up the limit. Stream 13 would be the fourth, while 0 belongs to this end, which has
  // not opened it.
  streams.GetForFrame(9, false);
  for (const uint64_t id : {1, 5, 9}) EXPECT_EQ(streams.Accept()->Id, id);
  EXPECT_EQ(streams.OpenLocal(true), nullptr);
  EXPECT_EQ(ErrorOf([&] { streams.GetForFrame(13, false); }), "4 Stream ID beyond the stream limit");
  EXPECT_EQ(ErrorOf([&] { streams.GetForFrame(0, false); }), "5 Frame for a stream that was not opened");
  EXPECT_EQ(ErrorOf([&] { streams.GetForFrame(3, true); }),
            "5 Frame for the wrong direction of a unidirectional stream");
}

TEST(QuicStreamMap, AnEmptyStreamEarnsNoCreditUntilItIsAccepted) {
  TQuicStreamMap streams(false, {.InitialMaxStreamsUni = 1});
  TQuicStream* stream = streams.GetForFrame(3, false);
  stream->OnData(0, {}, true);
  streams.Refresh(*stream);
  // The stream is already finished but must stay until it is accepted, or the application would
  // never see it and the peer could open more in its place.
  streams.RemoveClosed();
  EXPECT_EQ(streams.LocalMaxStreams(false), 1u);

  EXPECT_EQ(streams.Accept(), stream);
  streams.RemoveClosed();
  EXPECT_EQ(streams.LocalMaxStreams(false), 2u);
  EXPECT_EQ(streams.GetForFrame(3, false), nullptr);
}

}  // namespace
}  // namespace kivquic
