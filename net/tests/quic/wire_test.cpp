/*
 * Checks the wire formats of QUIC from the bottom up: variable-length integers, the bounds-checked
 * reader, range sets, packet headers, packet numbers, frames and transport parameters. Most tests
 * are tables that pair a value with its bytes in hexadecimal, or malformed bytes with the error
 * they must raise. Spaces in the hexadecimal text only set fields apart. Valid frames and
 * parameters are taken through both encoder and decoder, so the two are held to the same bytes.
 */
#include <random>
#include <set>

#include <kivquic/frames.h>
#include <kivquic/packets.h>
#include <kivquic/transportparams.h>

#include "quic/support.h"

namespace kivquic {
namespace {

TEST(QuicVarInt, UsesTheShortestFormAndReadsAny) {
  // The values sit on both sides of each change of length. The top two bits of the first byte give
  // the length, so 63 fits one byte as 3f, while 64 needs two and becomes 4040.
  const std::pair<uint64_t, const char*> cases[] = {
      {63, "3f"},
      {64, "4040"},
      {16383, "7fff"},
      {16384, "80004000"},
      {1073741823, "bfffffff"},
      {1073741824, "c000000040000000"},
      {151288809941952652, "c2197c5eff14e88c"},
      {QuicMaxVarInt, "ffffffffffffffff"},
  };
  for (const auto& [value, hex] : cases) {
    TQuicWriter writer;
    writer.WriteVarInt(value);
    EXPECT_EQ(QuicBytesToHex(writer.Buf), hex);
    EXPECT_EQ(TQuicReader(writer.Buf).ReadVarInt(), value);
  }
  // 37 would fit one byte, but a reader has to accept the longer form too.
  EXPECT_EQ(TQuicReader(Hex("4025")).ReadVarInt(), 37u);
  EXPECT_EQ(ErrorOf([] { QuicVarIntSize(QuicMaxVarInt + 1); }),
            "1 Value too large for a variable-length integer");
  EXPECT_EQ(ErrorOf([] { TQuicWriter().WriteVarIntSized(16384, 2); }),
            "1 Value does not fit the requested size");
}

TEST(QuicReader, StaysInPlaceWhenTheDataRunsOut) {
  // The first byte announces three bytes and only two follow. ReadVarBytes finds that out after it
  // has read the length, so it must step back over it to leave the position at 0.
  const TBytes bytes = Hex("03 0102");
  TQuicReader reader(bytes);
  EXPECT_EQ(ErrorOf([&] { reader.ReadUInt32(); }), "7 Unexpected end of data");
  EXPECT_NE(ErrorOf([&] { reader.ReadVarBytes(); }), "");
  EXPECT_NE(ErrorOf([&] { reader.ReadBytes(QuicNever); }), "");
  EXPECT_EQ(reader.Pos(), 0u);
}

TEST(QuicRangeSet, AgreesWithAPlainSet) {
  std::mt19937 random(1);
  TQuicRangeSet ranges;
  std::set<uint64_t> model;
  for (int step = 0; step < 2000; ++step) {
    // Values stay between 0 and 66, so 2000 steps make ranges meet, merge, split and vanish often.
    const uint64_t low = random() % 60;
    const uint64_t high = low + random() % 8;
    const bool adds = random() % 2;
    adds ? ranges.Add(low, high) : ranges.Remove(low, high);
    for (uint64_t value = low; value <= high; ++value)
      adds ? void(model.insert(value)) : void(model.erase(value));

    TQuicRangeArray expected;
    for (const uint64_t value : model) {
      // A value starts a new range if its predecessor is absent. For 0 the subtraction wraps to
      // the largest 64-bit number, which the model never holds, so 0 starts one as well.
      // Neighbours therefore have to be merged: 1 to 2 and 3 to 4 must be kept as 1 to 4.
      if (!model.contains(value - 1)) expected.push_back({value});
      expected.back().High = value;
    }
    // An assertion that ends the test, since each later step builds on this state.
    ASSERT_EQ(ranges.Ranges(), expected);
    ASSERT_EQ(ranges.Contains(30), model.contains(30));
  }
}

TEST(QuicHeader, FindsThePacketsOfADatagram) {
  // An Initial packet followed by a short-header one. The packet number of the first starts at 1 +
  // 4 + 3 + 2 + 4 + 1 = 15, and its length of 5 puts the end at 20, where the second begins.
  const TBytes datagram = Hex("c3 00000001 02 aabb 01 cc 03 746f6b 05 0102030405  41 0102030405060708 ffff");
  TQuicPacketHeader header;
  ASSERT_TRUE(QuicParseHeader(datagram, 8, header));
  EXPECT_EQ(header.PacketType, qptInitial);
  EXPECT_EQ(QuicBytesToHex(header.DestCid) + QuicBytesToHex(header.SourceCid), "aabbcc");
  EXPECT_EQ(kiv::AsText(header.Token), "tok");
  EXPECT_EQ(header.PnOffset, 15u);

  // A short header doesn't say how long its connection ID is, so the parser relies on the 8 passed
  // in: the number starts at 1 + 8 = 9. With no length field either, the packet runs to the end of
  // the datagram.
  ASSERT_TRUE(QuicParseHeader(TByteSpan(datagram).subspan(header.PacketEnd), 8, header));
  EXPECT_EQ(header.PacketType, qptOneRtt);
  EXPECT_EQ(header.PnOffset, 9u);
  EXPECT_EQ(header.PacketEnd, 11u);

  // Version 0 marks a Version Negotiation packet, which is accepted without the fixed bit. The two
  // bytes left after the last whole version are ignored.
  ASSERT_TRUE(QuicParseHeader(Hex("80 00000000 00 00 00000002 00000003 ffff"), 8, header));
  EXPECT_EQ(header.SupportedVersions, (std::vector<uint32_t>{2, 3}));
}

TEST(QuicHeader, RefusesMalformedOnes) {
  // The length case announces two bytes where one is left, and the Retry has 15 bytes after its
  // IDs, one fewer than its tag takes.
  const std::string cases[] = {
      "",
      "01 0102030405060708 00",                              // No fixed bit.
      "80 00000001 00 00 00 01 00",                          // Nor here.
      "c0 00000001 00 00 00 02 00",                          // A length beyond the end.
      "c0 00000001 15" + std::string(42, '0') + "00 00 00",  // An ID of 21 bytes.
      "f0 00000001 00 00" + std::string(30, '0'),            // A Retry without room for its tag.
  };
  TQuicPacketHeader header;
  for (const std::string& hex : cases) EXPECT_FALSE(QuicParseHeader(Hex(hex), 8, header)) << hex;
}

TEST(QuicPacketNumber, SurvivesTruncation) {
  // The length depends on the distance from the largest acknowledged number, with -1 for none. It
  // must stay below half of what the bytes can count: 126 is 127 away and fits one byte, while 127
  // is 128 away and needs two.
  EXPECT_EQ(QuicPacketNumberLength(126, -1), 1u);
  EXPECT_EQ(QuicPacketNumberLength(127, -1), 2u);
  EXPECT_EQ(QuicPacketNumberLength(100'000, 0), 3u);
  EXPECT_EQ(QuicPacketNumberLength(10'000'000, 0), 4u);

  // The result is the number with these low bytes that lies nearest to the one expected next.
  // After 0x1fe that is 0x1ff, so 02 means 0x202 and not 0x102; after 0x201, fe means the late
  // 0x1fe and not 0x2fe.
  EXPECT_EQ(QuicDecodePacketNumber(0xa82f30ea, 0x9b32, 2), 0xa82f9b32u);
  EXPECT_EQ(QuicDecodePacketNumber(-1, 0, 1), 0u);
  // Stepping down by 256 would come nearer to the expected 0 but end below zero, so 0xff stays.
  EXPECT_EQ(QuicDecodePacketNumber(-1, 0xff, 1), 0xffu);
  EXPECT_EQ(QuicDecodePacketNumber(0x1fe, 0x02, 1), 0x202u);
  EXPECT_EQ(QuicDecodePacketNumber(0x201, 0xfe, 1), 0x1feu);
}

TEST(QuicFrames, EveryTypeHasItsWireForm) {
  const TByteSpan abc = kiv::AsBytes("abc");
  // In the ACK, 10 is the largest number and 10 - 8 = 2 the first range. The gap is 8 - 5 - 2 = 1
  // and the next range 5 - 2 = 3. For STREAM, the type byte is 08 plus 04 for an offset, 02 for a
  // length and 01 for a FIN, which gives 0b and 0e.
  const std::pair<TQuicFrame, const char*> cases[] = {
      {{.FrameType = qftPadding}, "00"},
      {{.FrameType = qftPing}, "01"},
      {{.FrameType = qftAck, .AckRanges = {{8, 10}, {2, 5}}, .AckDelay = 7}, "02 0a 07 01 02 01 03"},
      {{.FrameType = qftAckEcn, .AckRanges = {{0, 0}}, .Ect0Count = 1, .Ect1Count = 2, .EcnCeCount = 3},
       "03 00000000 010203"},
      {{.FrameType = qftResetStream, .StreamId = 1, .ErrorCode = 2, .Value = 3}, "04 01 02 03"},
      {{.FrameType = qftStopSending, .StreamId = 1, .ErrorCode = 2}, "05 01 02"},
      {{.FrameType = qftCrypto, .Offset = 64, .Data = abc}, "06 4040 03 616263"},
      {{.FrameType = qftNewToken, .Data = abc}, "07 03 616263"},
      {{.FrameType = qftStream, .StreamId = 4, .Fin = true, .Data = abc}, "0b 04 03 616263"},
      {{.FrameType = qftStream, .StreamId = 4, .Offset = 5, .Data = abc}, "0e 04 05 03 616263"},
      {{.FrameType = qftMaxData, .Value = 9}, "10 09"},
      {{.FrameType = qftMaxStreamData, .StreamId = 1, .Value = 9}, "11 01 09"},
      {{.FrameType = qftMaxStreamsUni, .Value = 9}, "13 09"},
      {{.FrameType = qftDataBlocked, .Value = 9}, "14 09"},
      {{.FrameType = qftStreamDataBlocked, .StreamId = 1, .Value = 9}, "15 01 09"},
      {{.FrameType = qftStreamsBlockedBidi, .Value = 9}, "16 09"},
      {{.FrameType = qftNewConnectionId,
        .SequenceNumber = 2,
        .RetirePriorTo = 1,
        .ConnectionId = {0xaa},
        .ResetToken = TBytes(16, 0xbb)},
       "18 02 01 01 aa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
      {{.FrameType = qftRetireConnectionId, .SequenceNumber = 2}, "19 02"},
      {{.FrameType = qftPathChallenge, .PathData = {1, 2, 3, 4, 5, 6, 7, 8}}, "1a 0102030405060708"},
      {{.FrameType = qftTransportClose, .Data = abc, .ErrorCode = 1, .ClosingFrameType = 2},
       "1c 01 02 03 616263"},
      {{.FrameType = qftApplicationClose, .Data = abc, .ErrorCode = 1}, "1d 01 03 616263"},
      {{.FrameType = qftHandshakeDone}, "1e"},
  };
  for (const auto& [frame, hex] : cases) {
    const TBytes bytes = Hex(hex);
    TQuicReader reader(bytes);
    // The decoded frame is checked by encoding it again, so a field that the decoder drops or
    // misreads shows up as different bytes.
    for (const TQuicFrame& subject : {frame, QuicDecodeFrame(reader)}) {
      TQuicWriter writer;
      QuicEncodeFrame(writer, subject);
      EXPECT_EQ(writer.Buf, bytes) << hex;
      EXPECT_EQ(QuicFrameSize(subject), bytes.size()) << hex;
    }
  }
}

TEST(QuicFrames, PaddingRunsTogetherAndAStreamWithoutLengthTakesTheRest) {
  // Type 09 has a FIN but no length bit, so the data of stream 4 runs to the end of the payload.
  // The five zero bytes before it come back as a single frame.
  const TBytes payload = Hex("0000000000 09 04 616263");
  TQuicReader reader(payload);
  EXPECT_EQ(QuicDecodeFrame(reader).FrameType, qftPadding);
  const TQuicFrame stream = QuicDecodeFrame(reader);
  EXPECT_EQ(kiv::AsText(stream.Data), "abc");
  EXPECT_TRUE(stream.Fin);
}

TEST(QuicFrames, MalformedOnesAreNamed) {
  // In the second ACK the first range ends at 10 - 2 = 8, and a gap of 7 puts the next at 8 - 7 -
  // 2 = -1. In the third, the next range starts from 8 - 1 - 2 = 5 and reaches down by 6. The
  // fourth announces 1000 further ranges with three bytes left.
  const std::pair<const char*, std::string> cases[] = {
      {"1f", "Unknown frame type 31"},
      {"02 01 00 00 02", "ACK range below zero"},
      {"02 0a 00 01 02 07 00", "ACK gap below zero"},
      {"02 0a 00 01 02 01 06", "ACK range below zero"},
      {"02 0a 00 43e8 00 0000", "ACK range count too large"},
      {"06 ffffffffffffffff 01 00", "CRYPTO data beyond maximum offset"},
      {"0c 00 ffffffffffffffff 00", "STREAM data beyond maximum offset"},
      {"07 00", "Empty NEW_TOKEN"},
      {"12 d000000000000001", "Stream count above 2^60"},
      {"18 01 00 15", "Invalid connection ID length"},
      {"18 01 02 08", "Retire Prior To above Sequence Number"},
      {"1a 01020304050607", "Unexpected end of data"},
  };
  for (const auto& [hex, message] : cases) {
    const TBytes bytes = Hex(hex);
    TQuicReader reader(bytes);
    EXPECT_EQ(ErrorOf([&] { QuicDecodeFrame(reader); }), "7 " + message);
  }
}

TEST(QuicTransportParams, OnlyWhatDiffersFromTheDefaultsIsSent) {
  EXPECT_TRUE(QuicEncodeTransportParams({}).empty());
  // An exponent of 0 is sent because the default is 3. The empty InitialScid is sent too, as a
  // parameter of length 0: being present but empty differs from being absent.
  const TQuicTransportParams params{.MaxIdleTimeout = 30'000,
                                    .InitialMaxStreamsUni = 3,
                                    .AckDelayExponent = 0,
                                    .DisableActiveMigration = true,
                                    .InitialScid = TBytes(),
                                    .RetryScid = Hex("aa")};
  const std::string hex = "01 04 80007530  09 01 03  0a 01 00  0c 00  0f 00  10 01 aa";
  EXPECT_EQ(QuicEncodeTransportParams(params), Hex(hex));
  // The appended parameter 1b is unknown and must be skipped without changing the result. The flag
  // says that the parameters come from a server, which alone may send a RetryScid.
  EXPECT_EQ(QuicDecodeTransportParams(Hex(hex + "1b 02 ffff"), true), params);
}

TEST(QuicTransportParams, InvalidOnesAreNamed) {
  // Each entry is an identifier, a length and a value. An integer must fill its length exactly, so
  // 01 02 01 01 fails with one byte left over. A duplicate counts even if the parameter is
  // unknown. Several values sit just past their bound: 44af is 1199 and 80004000 is 2^14.
  const std::tuple<const char*, bool, std::string> cases[] = {
      {"01 02 00", true, "Truncated transport parameters"},
      {"1b 00 1b 00", true, "Duplicate transport parameter"},
      {"00 00", false, "Server-only transport parameter from client"},
      {"01 02 01 01", true, "Malformed integer transport parameter"},
      {"02 01 00", true, "Invalid stateless reset token length"},
      {"03 02 44af", true, "max_udp_payload_size below 1200"},
      {"08 08 d000000000000001", true, "initial_max_streams_bidi above 2^60"},
      {"0a 01 15", true, "ack_delay_exponent above 20"},
      {"0b 04 80004000", true, "max_ack_delay of 2^14 or more"},
      {"0c 01 00", true, "disable_active_migration with a value"},
      {"0e 01 01", true, "active_connection_id_limit below 2"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ErrorOf([&] { QuicDecodeTransportParams(Hex(get<0>(test)), get<1>(test)); }),
              "8 " + get<2>(test));
  }
}

}  // namespace
}  // namespace kivquic
