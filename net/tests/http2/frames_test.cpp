/*
 * Checks the reading and writing of single HTTP/2 frames on memory streams, byte for byte, and
 * that bad lengths are refused before anything beyond the frame is read.
 */
#include <kiv/net/kivhttp2frames.h>

#include <gtest/gtest.h>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

TEST(H2Frames, AreWrittenAndReadBack) {
  TMemoryStream stream;
  // The reserved top bit of the stream id is cleared. The length is 4: one byte for the pad
  // length, "a" and two of padding; the writer sets the PADDED flag itself, giving 09.
  WriteDataFrame(stream, 0x80000001, AsBytes("a"), H2_FLAG_END_STREAM, 2);
  WriteSettingsFrame(stream, {{4, 0x10000}});
  // An acknowledgement must be empty, so the settings passed are dropped.
  WriteSettingsFrame(stream, {{4, 0x10000}}, H2_FLAG_ACK);
  WritePingFrame(stream, AsBytes("abc"));
  WriteGoawayFrame(stream, 3, H2_CANCEL, AsBytes("x"));
  // The byte for the pad length takes the frame one beyond the maximum. Nothing may have been
  // written when it throws, as the expected bytes show.
  EXPECT_THROW(WriteDataFrame(stream, 1, TBytes(H2MaxFrameSize), H2_FLAG_PADDED), EH2FrameError);
  EXPECT_EQ(EncodeHex(stream.Bytes()), ReplaceAll("000004 00 09 00000001 02 61 0000"
                                                  "000006 04 00 00000000 0004 00010000"
                                                  "000000 04 01 00000000"
                                                  "000008 06 00 00000000 6162630000000000"
                                                  "000009 07 00 00000000 00000003 00000008 78",
                                                  " ", ""));
  stream.SetPosition(0);
  EXPECT_EQ(AsText(ReadDataFrame(stream, ReadFrameHeader(stream))), "a");
  EXPECT_EQ(ReadSettingsFrame(stream, ReadFrameHeader(stream)), (TH2SettingsArray{{4, 0x10000}}));
}

TEST(H2Frames, AnEmptyPaddedFrameDoesNotReadIntoTheNext) {
  using TReader = TBytes (*)(TStream&, const TH2FrameHeader&);
  for (const TReader read :
       {ReadDataFrame, +[](TStream&s, const TH2FrameHeader&h) { return ReadHeadersFrame(s, h); }}) {
    TViewStream next("next frame");
    // With a length of 0 there is no byte for the pad length, so the reader must throw without
    // touching the stream.
    EXPECT_THROW(read(next, {.Flags = H2_FLAG_PADDED}), EH2FrameError);
    EXPECT_EQ(next.Position(), 0);
  }
}

TEST(H2Frames, AHeaderBlockIsCheckedAgainstItsLimitBeforeThePayloadIsRead) {
  TMemoryStream stream;
  WriteContinuationFrame(stream, 1, AsBytes("cd"), 0);
  WriteContinuationFrame(stream, 1, AsBytes("ef"), H2_FLAG_END_HEADERS);
  // A limit of 0 means none. With 5, "ab" and "cd" make 4, and "ef" would make 6: the throw comes
  // after that frame's header, with its two bytes unread.
  const auto assemble = [&](size_t limit) {
    stream.SetPosition(0);
    return AssembleHeaderBlock(stream, {.StreamId = 1}, ToBytes("ab"), limit, 0);
  };
  EXPECT_EQ(AsText(assemble(0)), "abcdef");
  EXPECT_EQ(AsText(assemble(6)), "abcdef");
  EXPECT_THROW(assemble(5), EH2FrameError);
  EXPECT_EQ(stream.Remaining(), 2);
}

}  // namespace
}  // namespace kiv
