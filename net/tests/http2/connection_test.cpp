/*
 * Checks how an HTTP/2 server connection answers scripted client input. A test appends frames to a
 * TScript; Run serves them with an echoing server and returns the answer as short strings, and
 * Frames reads the stored output of that run in another way. Tests about waiting, or about two
 * connections at once, build the transport and connection themselves and replace WaitForInput.
 * MaxServerBufferedBytes is counted across connections, so what one still holds bears on the next.
 * Numbers after "reset" and "goaway" are HTTP/2 error codes, such as 1 for a protocol error, 7 for
 * a refused stream and 11 for excessive load.
 */
#include <kiv/net/kivhttp2request.h>

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>

#include "http2/support.h"

namespace kiv {
namespace {

using testing::ElementsAre;

constexpr uint8_t Open = 0;
constexpr uint8_t End = H2_FLAG_END_STREAM;

// Writes all that a client sends, then lets an echoing server answer it.
struct TScript : TStream {
  // A client's connection must open with the preface and a SETTINGS frame, so both are in place
  // before a test adds its first frame.
  TScript() {
    Sent.WriteText(H2ClientPreface);
    WriteSettingsFrame(Sent, {});
  }

  size_t Write(TByteSpan bytes) override { return Sent.Write(bytes); }

  void Headers(uint32_t id, uint8_t flags, const THpackFieldList& fields) {
    // The encoder's table changes as blocks are encoded, so blocks must be encoded in the order in
    // which they are sent, including those that the server is to refuse.
    WriteHeadersFrame(*this, id, Encoder.Encode(fields), flags | H2_FLAG_END_HEADERS);
  }

  void Request(uint32_t id, uint8_t flags, const std::string& path = "/", THpackFieldList fields = {}) {
    // Pseudo-headers have to stand before regular fields, hence the insertion at the front.
    fields.insert(fields.begin(), {{":method", "POST"}, {":scheme", "http"}, {":path", path}});
    Headers(id, flags, fields);
  }

  // A request whose header block ends in CONTINUATION frames that carry nothing.
  void SplitRequest(uint32_t id, int emptyFrames) {
    // END_STREAM stands on the HEADERS frame but END_HEADERS is left off, so the block stays open
    // until the last CONTINUATION. With emptyFrames at 10, eleven of them follow.
    WriteHeadersFrame(*this, id, Encoder.Encode({{":method", "GET"}, {":scheme", "http"}, {":path", "/"}}),
                      End);
    for (int frame = 0; frame < emptyFrames; ++frame) WriteContinuationFrame(*this, id, {}, 0);
    WriteContinuationFrame(*this, id, {}, H2_FLAG_END_HEADERS);
  }

  void Data(uint32_t id, uint8_t flags, std::string_view text) {
    WriteDataFrame(*this, id, AsBytes(text), flags);
  }

  // The server's DATA ("1:text", with "." at the end of the stream), RST_STREAM and GOAWAY frames.
  std::vector<std::string> Run(const TH2Limits& limits = {}, size_t piece = SIZE_MAX,
                               std::chrono::milliseconds pause = {}) {
    TKivCustomHTTPServer server;
    server.OnRequest = [](TKivHTTPRequest& request, TKivHTTPResponse& response) {
      // Two paths make the handler misbehave: one throws, the other puts a line break into a field
      // value, which would begin a second field if it were let through. Other paths echo the body.
      if (request.PathInfo == "/raise") throw EError("failed");
      if (request.PathInfo == "/split") response.Headers.Set("a", "b\r\nc: d");
      response.Content = request.Content;
    };
    TScriptedTransport transport(Sent.Bytes());
    transport.Piece = piece;
    transport.Pause = pause;
    TH2Connection connection(transport, limits);
    try {
      TH2Dispatcher(server).Serve(connection);
    } catch (const EH2FrameError&) {
      // Serve throws when the connection fails or runs out of time; the input left over then shows
      // that it stopped early. After a normal return Unread keeps its former value.
      Unread = transport.Input.Remaining();
    }
    // A copy, because the transport that has these bytes ends with this call while Frames is
    // called later.
    Output = ToBytes(AsText(transport.Output.Bytes()));
    return Describe(TViewStream(transport.Output.Bytes()));
  }

  // Of the last run: the ends of responses ("1 data"), the credit given to streams ("1 credit 10") and
  // resets.
  std::vector<std::string> Frames() const {
    std::vector<std::string> frames;
    TViewStream output(Output);
    while (output.Remaining() > 0) {
      const TH2FrameHeader header = ReadFrameHeader(output);
      const TBytes payload = output.ReadBytes(header.Length);
      const uint32_t id = header.StreamId;
      if (header.FrameType == H2_FRAME_DATA && header.Has(End)) frames.push_back(Format("%d data", id));
      // Credit for the connection as a whole comes on stream 0 and is left out, so tests see what
      // single streams were granted.
      if (header.FrameType == H2_FRAME_WINDOW_UPDATE && id != 0)
        frames.push_back(Format("%d credit %d", id, LoadBE<uint32_t>(payload.data())));
      // The error code is a big-endian 32-bit number, of which the last byte is enough for the
      // codes used here: 00 00 00 0b gives 11.
      if (header.FrameType == H2_FRAME_RST_STREAM) frames.push_back(Format("%d reset %d", id, +payload[3]));
    }
    return frames;
  }

  static std::vector<std::string> Describe(TViewStream output) {
    std::vector<std::string> frames;
    // One decoder serves the whole output, since later header blocks may refer to table entries
    // that earlier ones made.
    THpackDecoder decoder;
    while (output.Remaining() > 0) {
      const TH2FrameHeader header = ReadFrameHeader(output);
      const TBytes payload = output.ReadBytes(header.Length);
      if (header.FrameType == H2_FRAME_DATA) {
        frames.push_back(Format("%d:%s%s", header.StreamId, AsText(payload), header.Has(End) ? "." : ""));
      }
      if (header.FrameType == H2_FRAME_HEADERS) {
        // Decoded even when nothing is reported, to keep the table in step. A response without
        // DATA is told by its first field, the status, as in "3 501."; one with DATA shows up
        // through its DATA frames.
        const std::optional<THpackFieldList> fields = decoder.Decode(payload, 1 << 16);
        if (header.Has(End)) frames.push_back(Format("%d %s.", header.StreamId, fields->at(0).Value));
      }
      if (header.FrameType == H2_FRAME_RST_STREAM)
        frames.push_back(Format("%d reset %d", header.StreamId, +payload[3]));
      // A GOAWAY payload starts with four bytes of the last stream id, then four of the error
      // code, so byte 7 is the low byte of the code.
      if (header.FrameType == H2_FRAME_GOAWAY) frames.push_back(Format("goaway %d", +payload[7]));
    }
    return frames;
  }

  TMemoryStream Sent;
  THpackEncoder Encoder;
  int64_t Unread = 0;
  TBytes Output;
};

// Stream 1 is opened first and finished after the others have failed, to show that their resets
// leave it unharmed. Its "late" DATA follows END_STREAM and gets code 5, stream closed. Malformed
// requests get code 1; what fails in the handler or its response gets code 2, internal error.
TEST(H2Connection, ABadRequestOrHandlerResetsOnlyItsStream) {
  TScript script;
  script.Request(1, Open);
  script.Request(3, End, "/", {{"Capital", "x"}});
  script.Request(5, End, "/", {{"content-length", "1"}});
  script.Request(7, End, "/raise");
  script.Request(9, End, "/split");
  script.Request(11, Open);
  script.Headers(11, End, {{":path", "/"}});
  // The priority fields: four bytes for the stream depended on, here 13 itself, then one for the
  // weight.
  TBytes dependsOnItself{0, 0, 0, 13, 15};
  // This must go through the script's own encoder, or the later trailers of stream 1 could be
  // encoded against a table that the server does not have.
  Append(dependsOnItself, script.Encoder.Encode({{":method", "GET"}, {":scheme", "http"}, {":path", "/"}}));
  // 0x25 is END_STREAM 0x01, END_HEADERS 0x04 and PRIORITY 0x20. The last tells the server to take
  // five bytes off the payload before it decodes the block.
  WriteFrameHeader(script, {uint32_t(dependsOnItself.size()), H2_FRAME_HEADERS, 0x25, 13});
  script.WriteBuffer(dependsOnItself);
  script.Data(1, Open, "kept");
  script.Headers(1, End, {{"trailer", "x"}});
  script.Data(1, Open, "late");
  EXPECT_THAT(script.Run(), ElementsAre("3 reset 1", "5 reset 1", "7 reset 2", "9 reset 2", "11 reset 1",
                                        "13 reset 1", "1:kept.", "1 reset 5"));
}

// Trailers are a second header block on a stream whose body is still open. The plain lower-case
// field passes, and the empty body is echoed as "1:."; a capital, a space at the end of the value,
// a connection field, a content-length and a pseudo-header each reset the stream.
TEST(H2Connection, TrailersAreHeldToTheRulesOfFields) {
  const std::pair<THpackField, const char*> cases[] = {
      {{"x-sum", "1"}, "1:."},
      {{"X-Sum", "1"}, "1 reset 1"},
      {{"x-sum", "1 "}, "1 reset 1"},
      {{"connection", "close"}, "1 reset 1"},
      {{"content-length", "0"}, "1 reset 1"},
      {{":path", "/"}, "1 reset 1"},
  };
  for (const auto& [field, expected] : cases) {
    TScript script;
    script.Request(1, Open);
    script.Headers(1, End, {field});
    EXPECT_THAT(script.Run(), ElementsAre(expected)) << field.Name;
  }
}

TEST(H2Connection, LimitsResetStreamsAndKeepCompressionInStep) {
  TScript script;
  // HPACK measures a field as name, value and 32, so `big` alone is 3 + 200 + 32 = 235, beyond the
  // 200 allowed. The refused block must be decoded all the same: it puts `indexed: here` into the
  // table, and stream 3 may refer to it there.
  script.Request(1, End, "/", {{"big", std::string(200, 'x')}, {"indexed", "here"}});
  script.Request(3, Open, "/", {{"indexed", "here"}});
  script.Request(5, Open);
  // With 3 and 5 open this is one stream more than the two allowed, so it is refused. Its DATA was
  // already on its way and must be dropped without a second reset.
  script.Request(7, Open);
  script.Data(7, End, "on its way");
  const std::string body(40, 'b');
  // These 40 bytes just fit MaxBodySize. The 30 for stream 5 would make 70 buffered, beyond 60,
  // which refuses stream 5 with code 7. One byte more for stream 3 makes 41 and resets it with
  // code 11.
  script.Data(3, Open, body);
  script.Data(5, Open, body.substr(10));
  script.Data(3, Open, "5");
  // Streams 3 and 5 have been reset, so a place among the two and 40 of the 60 buffered bytes must
  // be free again, or this request would be refused too.
  script.Request(9, Open);
  script.Data(9, End, body);
  EXPECT_THAT(script.Run({.MaxConcurrentStreams = 2,
                          .MaxHeaderListSize = 200,
                          .MaxBodySize = 40,
                          .MaxBufferedBodyBytes = 60}),
              ElementsAre("1 reset 11", "7 reset 7", "5 reset 7", "3 reset 11", "9:" + body + "."));
}

// A fault in the headers resets the stream at once, and the DATA that follows on stream 1 brings
// no second answer. CONNECT is well formed but not offered, hence a 501; on stream 5, where the
// client has not finished, a reset with code 0 follows to tell it to stop sending.
TEST(H2Connection, ARequestIsCheckedAtItsHeadersAndATunnelIsRefusedWithAnAnswer) {
  const THpackFieldList connect{{":method", "CONNECT"}, {":authority", "h:1"}};
  TScript script;
  script.Request(1, Open, "/", {{"Capital", "x"}});
  script.Data(1, End, "not waited for");
  script.Headers(3, End, connect);
  script.Headers(5, Open, connect);
  script.Data(5, Open, "tunnelled");
  script.Headers(7, End, {{":method", "GET"}, {":scheme", "http"}, {":path", "*"}});
  script.Request(9, End);
  EXPECT_THAT(script.Run(), ElementsAre("1 reset 1", "3 501.", "5 501.", "5 reset 0", "7 reset 1", "9:."));
}

TEST(H2Connection, AHeaderBlockBeyondTheLimitIsDecodedAndResetsOnlyItsStream) {
  TScript script;
  script.Request(1, End, "/", {{"big", std::string(300, 'x')}});
  script.Request(3, End, "/", {{"big", std::string(300, 'x')}});  // Now in the table, and so short.
  EXPECT_THAT(script.Run({.MaxContinuationBytes = 200}), ElementsAre("1 reset 11", "3:."));

  // Each limit's worth of a block counts as a reset, as it costs as much to decode.
  TScript huge;
  // HPACK's Huffman code gives an x seven bits, so the value takes at least 2,625 bytes, thirteen
  // times the limit. This one block therefore uses up the five resets and ends the connection.
  huge.Request(1, End, "/", {{"big", std::string(3'000, 'x')}});
  EXPECT_THAT(huge.Run({.MaxContinuationBytes = 200, .MaxResets = 5}), ElementsAre("goaway 11"));
}

TEST(H2Connection, HeaderListsOfOpenStreamsAreBoundedInMemory) {
  TScript script;
  // By HPACK's measure each list is 1,157 bytes, and three make 3,471. The third is refused at a
  // bound of 5,000 all the same, so the memory a list takes is counted as more than its text.
  for (uint32_t id = 1; id <= 5; id += 2) script.Request(id, Open, "/", {{"v", std::string(1'000, 'x')}});
  script.Data(1, End, "a");
  // Stream 1 has ended and given its list's share back, so this list of the same size is accepted
  // where that of stream 5 was not.
  script.Request(7, Open, "/", {{"v", std::string(1'000, 'x')}});
  script.Data(7, End, "b");
  EXPECT_THAT(script.Run({.MaxHeldHeaderBytes = 5'000}), ElementsAre("5 reset 7", "1:a.", "7:b."));
}

// The first window of 2 lets "ab" go and is then 0. Lowering the setting from 2 to 0 takes 2 from
// the open stream too, leaving -2; the update of 3 makes it 1, enough for "c". Raising the setting
// to 9 adds 9 and releases "def". Empty responses need no window, and the client's GOAWAY does not
// stop its later requests.
TEST(H2Connection, AResponseWaitsForItsWindowWhichMayGoBelowZero) {
  TScript script;
  WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 2}});
  script.Request(1, Open);
  script.Data(1, End, "abcdef");
  WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 0}});
  script.Request(3, End);
  WriteGoawayFrame(script, 0, H2_NO_ERROR);
  WriteWindowUpdateFrame(script, 1, 3);
  WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 9}});
  script.Request(5, End);
  EXPECT_THAT(script.Run(), ElementsAre("1:ab", "3:.", "1:c", "1:def.", "5:."));
}

TEST(H2Connection, ResponsesWaitForAWindowWithinTheBudgetOfAllConnections) {
  const std::string small(2'000, 's'), large(6'000, 'l');
  TScript script;
  // With no window the responses stay buffered until an update for their stream comes.
  WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 0}});
  // The response of stream 1 waits with 2,000 bytes. Stream 3 would need 6,000 for its body and
  // 6,000 for the response, 14,000 in all against a budget of 12,000, so it is reset. Stream 5
  // needs 4,000 and fits.
  for (const auto& [id, body] : {std::pair{1, &small}, {3, &large}}) {
    script.Request(id, Open);
    script.Data(id, End, *body);
  }
  WriteWindowUpdateFrame(script, 1, 2'000);
  script.Request(5, Open);
  script.Data(5, End, small);
  WriteWindowUpdateFrame(script, 5, 2'000);
  // Each handler holds the body and the response while it runs.
  EXPECT_THAT(script.Run({.MaxServerBufferedBytes = 12'000}),
              ElementsAre("3 reset 11", "1:" + small + ".", "5:" + small + "."));
}

// The 1,000 window updates are ten times MaxControlFrames. They are not held against the client
// because each returns the three bytes that a response has just used.
TEST(H2Connection, CreditReturnedForEachDataFrameIsNoFlood) {
  constexpr uint32_t Streams = 500;
  TScript script;
  for (uint32_t id = 1; id < 2 * Streams; id += 2) {
    script.Request(id, Open);
    script.Data(id, End, "abc");
    WriteWindowUpdateFrame(script, 0, 3);
    WriteWindowUpdateFrame(script, id, 3);
  }
  const std::vector<std::string> frames = script.Run({.MaxControlFrames = 100});
  EXPECT_EQ(frames.size(), Streams);
  EXPECT_EQ(frames.back(), Format("%d:abc.", 2 * Streams - 1));
}

TEST(H2Connection, WhatOtherConnectionsHoldRefusesNoRequestWithoutABody) {
  // The header list of one open stream takes more than this whole budget.
  const TH2Limits limits{.MaxServerBufferedBytes = 100};
  TScript holding;
  holding.Request(1, Open);
  TScriptedTransport transport(holding.Sent.Bytes());
  TH2Connection held(transport, limits);
  // The connection object lives on to the end of the test, and with it the open stream, so that
  // what it holds still counts when the second script runs.
  held.Run();

  TScript script;
  script.Request(1, Open);
  script.Data(1, End, "123");  // What the stream's first window lets come is taken, whatever the budget.
  script.Request(3, End);
  EXPECT_THAT(script.Run(limits), ElementsAre("1:123.", "3:."));
}

TEST(H2Connection, ABodyBeyondTheBudgetWaitsForCreditUntilAnotherHasEnded) {
  constexpr size_t Window = H2DefaultWindowSize, Size = 150 << 10;  // A stream's first window; each body.
  const std::string body(Size, 'b');
  TScript script;
  const auto send = [&](uint32_t id, size_t from, size_t to) {
    for (size_t at = from; at < to; at += H2DefaultFrameSize) {
      const size_t end = std::min(to, at + H2DefaultFrameSize);
      // END_STREAM goes on the piece that reaches the full size, so a call that stops at Window
      // leaves the stream open for the next call.
      script.Data(id, end == Size ? End : Open, std::string_view(body).substr(at, end - at));
    }
  };
  WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 1 << 20}});  // The responses go out at once.
  WriteWindowUpdateFrame(script, 0, 1 << 20);
  // Each body needs 153,600 - 65,535 = 88,065 bytes beyond its first window. Two such credits make
  // 176,130, more than the budget of 163,840, so stream 3 gets its credit after stream 1 has
  // ended.
  for (uint32_t id : {1, 3}) script.Request(id, Open, "/", {{"content-length", std::to_string(Size)}});
  send(3, 0, Window);
  send(1, 0, Size);
  // Placed behind the whole of the other body, since stream 3 has no credit for these bytes until
  // then; earlier they would overrun its window.
  send(3, Window, Size);
  // This would need a credit of 614,400 - 65,535 = 548,865 bytes, more than the whole budget, so
  // waiting could not help and it is reset.
  script.Request(5, Open, "/", {{"content-length", std::to_string(600 << 10)}});
  // What the first needs beyond its window fits the budget; the second waits, unrefused, and the third can
  // never fit.
  script.Run({.MaxServerBufferedBytes = 160 << 10});

  EXPECT_THAT(script.Frames(),
              ElementsAre("1 credit " + std::to_string(Size - Window), "1 data",
                          "3 credit " + std::to_string(Size - Window), "3 data", "5 reset 11"));
}

TEST(H2Connection, WhatFirstWindowsBringIsTakenOnlyAsFarAsTheBudget) {
  const std::string frame(H2DefaultFrameSize, 'f');
  TScript script;
  for (uint32_t id : {1, 3, 5}) {
    script.Request(id, Open);
    // Three frames of 16,384 are 49,152 bytes, within a stream's first window of 65,535. Two
    // streams hold 98,304 of the budget of 102,400, and the first frame of the third would go
    // beyond it.
    for (int count = 0; count < 3; ++count) script.Data(id, Open, frame);
  }
  script.Data(1, End, "");
  // Two bodies within their streams' first windows fill the budget; the third is refused, and the first,
  // once ended, is answered.
  script.Run({.MaxServerBufferedBytes = 100 << 10});
  EXPECT_THAT(script.Frames(), ElementsAre("5 reset 7", "1 data"));

  // What the second held when its connection ended is free again.
  TScript next;
  next.Request(1, Open);
  // A full first window, 65,535 bytes. Had the 49,152 bytes of the earlier stream 3 stayed
  // counted, the sum of 114,687 would exceed the budget and this body would be refused.
  for (size_t at = 0; at < H2DefaultWindowSize; at += H2DefaultFrameSize)
    next.Data(1, Open, std::string(std::min<size_t>(H2DefaultFrameSize, H2DefaultWindowSize - at), 'n'));
  next.Data(1, End, "");
  next.Run({.MaxServerBufferedBytes = 100 << 10});
  EXPECT_THAT(next.Frames(), ElementsAre("1 data"));
}

// Takes some seconds: a holder is only shed once what it holds has stayed for a while, also when it ends
// small requests meanwhile.
TEST(H2Connection, ABodyThatWaitsAtTheBudgetShedsAHolderThatLetsNothingGo) {
  using namespace std::chrono;
  constexpr size_t Size = 150 << 10, Window = H2DefaultWindowSize;
  // Both timeouts are long enough for the holder to be shed before its own deadline would end it.
  const TH2Limits limits{
      .MaxServerBufferedBytes = 160 << 10, .FirstRequestTimeout = 7'000, .IdleTimeout = 7'000};
  const THpackFieldList length{{"content-length", std::to_string(Size)}};
  // Each of the cuts of its input, but the first, is let come a while after the one before.
  struct TWaiting {
    explicit TWaiting(const TScript& script, const TH2Limits& limits, std::vector<size_t> cuts = {})
        : Bytes(ToBytes(AsText(script.Sent.Bytes()))),
          Cuts(std::move(cuts)),
          Transport(Bytes),
          Connection(Transport, limits) {
      // The whole input is the last cut, so without other cuts everything is there from the start.
      Cuts.push_back(Bytes.size());
      Transport.Input = TViewStream(TByteSpan(Bytes).first(Cuts.front()));
      // The function keeps a pointer to this object, which must therefore stay where it was built.
      Connection.WaitForInput = [this](int) {
        if (Transport.Input.Remaining() > 0) return true;
        std::this_thread::sleep_for(5ms);
        if (steady_clock::now() - LastCut > 200ms && Cut + 1 < Cuts.size()) {
          // The new view starts again at 0, so the position is carried over; otherwise the
          // connection would read the preface a second time. The added bytes are reported by the
          // next call, as this one still returns false.
          const int64_t at = Transport.Input.Position();
          Transport.Input = TViewStream(TByteSpan(Bytes).first(Cuts[++Cut]));
          Transport.Input.SetPosition(at);
          LastCut = steady_clock::now();
        }
        return false;
      };
    }
    // Members are built in the order of their declaration: Transport reads Bytes and Connection
    // uses Transport, so the three must stay in this order.
    TBytes Bytes;
    std::vector<size_t> Cuts;
    size_t Cut = 0;
    steady_clock::time_point LastCut = steady_clock::now();
    TScriptedTransport Transport;
    TH2Connection Connection;
  };

  for (const bool endsSmallRequests : {false, true}) {
    TScript holding;  // Is given credit for all its body, and sends none of it.
    holding.Request(1, Open, "/", length);
    std::vector<size_t> cuts{holding.Sent.Bytes().size()};
    // The 49 small requests come at least 200 ms apart, nearly ten seconds in all, so they do not
    // run out within the timeouts of seven.
    for (uint32_t id = 3; endsSmallRequests && id < 100; id += 2) {
      holding.Request(id, End);
      cuts.push_back(holding.Sent.Bytes().size());
    }
    std::atomic<bool> waits = false;
    std::vector<std::string> heldFrames;
    std::thread heldThread([&] {
      TWaiting held(holding, limits, cuts);  // What it holds is freed as it goes.
      const auto wait = std::move(held.Connection.WaitForInput);
      // The flag is set once the connection asks for more input, by which time it has read its
      // first cut and holds its credit. Only then does the other connection start.
      held.Connection.WaitForInput = [&](int milliseconds) {
        waits = true;
        return wait(milliseconds);
      };
      EXPECT_THROW(held.Connection.Run(), EH2FrameError);
      heldFrames = TScript::Describe(TViewStream(held.Transport.Output.Bytes()));
    });
    while (!waits) std::this_thread::sleep_for(1ms);

    TScript script;  // Sends its first window, and waits for more.
    script.Request(1, Open, "/", length);
    for (size_t at = 0; at < Window; at += H2DefaultFrameSize)
      script.Data(1, Open, std::string(std::min<size_t>(H2DefaultFrameSize, Window - at), 'w'));
    TWaiting waiting(script, limits);
    // The second connection can be given its 88,065 bytes of credit only after the holder has
    // gone, as both credits together exceed the budget.
    EXPECT_THROW(waiting.Connection.Run(), EH2FrameError);  // At its deadline, with the credit given.
    heldThread.join();

    EXPECT_THAT(heldFrames, testing::Contains("goaway 11")) << endsSmallRequests;
    // Run was not used for this script, so the output that Frames reads is put in by hand.
    script.Output = ToBytes(AsText(waiting.Transport.Output.Bytes()));
    EXPECT_THAT(script.Frames(), ElementsAre("1 credit " + std::to_string(Size - Window)));
  }
}

// The mark is a quarter beyond the budget of what is in memory: credit that has been given takes none until
// its DATA comes.
TEST(H2Connection, WellBeyondTheBudgetTheConnectionThatHoldsMostIsShed) {
  using namespace std::chrono_literals;
  // The mark is 163,840 and a quarter, 204,800. Ten lists and eight more hold 216,000 bytes in
  // their values alone, so the first connection, holding more, is shed. A credit of 122,880 and
  // eight lists make about as much, but only some 96,000 are in memory, so that connection lives
  // until its timeout and ends with code 0.
  constexpr size_t Credit = 120 << 10;
  const TH2Limits limits{.MaxServerBufferedBytes = 160 << 10, .FirstRequestTimeout = 1'000};
  const THpackFieldList large{{"v", std::string(12'000, 'x')}};
  const auto lists = [&](TScript& script, uint32_t count) {
    for (uint32_t id = 1; id < 2 * count; id += 2) script.Request(id, Open, "/", large);
  };
  // What the first connection holds; with eight more lists from another, both go beyond the budget and a
  // quarter, but only the lists are in memory.
  const std::tuple<std::function<void(TScript&)>, std::vector<std::string>, std::string> cases[] = {
      {[&](TScript& script) { lists(script, 10); }, {}, "goaway 11"},
      {[](TScript& script) {
         script.Request(1, Open, "/", {{"content-length", std::to_string(H2DefaultWindowSize + Credit)}});
       },
       {"1 credit " + std::to_string(Credit)},
       "goaway 0"},
  };
  for (const auto& [hold, credit, end] : cases) {
    TScript holding;
    hold(holding);
    TScriptedTransport transport(holding.Sent.Bytes());
    TH2Connection held(transport, limits);
    std::atomic<bool> waiting = false;
    held.WaitForInput = [&](int) {
      if (transport.Input.Remaining() > 0) return true;
      // All of the input has been read by now, so what this connection holds is in place before
      // the second one starts.
      waiting = true;
      std::this_thread::sleep_for(5ms);
      return false;
    };
    std::thread heldThread([&] { EXPECT_THROW(held.Run(), EH2FrameError); });
    while (!waiting) std::this_thread::sleep_for(1ms);

    TScript script;
    lists(script, 8);
    EXPECT_THAT(script.Run(limits), ElementsAre());
    heldThread.join();
    EXPECT_EQ(TScript::Describe(TViewStream(transport.Output.Bytes())).back(), end);
    holding.Output = ToBytes(AsText(transport.Output.Bytes()));
    EXPECT_EQ(holding.Frames(), credit);
  }
}

TEST(H2Connection, WindowUpdatesThatLetDataGoAreNoFlood) {
  constexpr int Size = 1'000;
  TScript script;
  WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 1}});
  script.Request(1, Open);
  script.Data(1, End, std::string(Size, 'x'));
  // The first window of 1 and 999 updates of 1 release the 1,000 bytes one at a time, each in its
  // own DATA frame. That is far more updates than MaxControlFrames allows when they release
  // nothing.
  for (int update = 1; update < Size; ++update) WriteWindowUpdateFrame(script, 1, 1);
  const std::vector<std::string> frames = script.Run({.MaxControlFrames = 100});
  EXPECT_EQ(frames.size(), Size);
  EXPECT_EQ(frames.back(), "1:x.");
}

TEST(H2Connection, PingsAndSlowReadersDoNotHoldAConnection) {
  using namespace std::chrono_literals;
  // Nine bytes of frame header and eight of payload.
  constexpr size_t Frame = 17;  // A PING, read in one piece.
  constexpr int64_t Timeout = 100;
  const auto pings = [](TScript& script) {
    for (int ping = 0; ping < 100; ++ping) WritePingFrame(script, TBytes(8));
  };
  // At 3 ms a piece each script takes longer than the timeout of 100 ms; the pings alone take
  // about 300. Pings, settings and tiny window updates do not put the deadline off, so those
  // connections end with input unread. A steady run of finished requests does, and is read to its
  // end.
  const std::pair<std::function<void(TScript&)>, bool> cases[] = {
      {pings, true},
      {[&](TScript& script) { script.Request(1, End), pings(script); }, true},
      {[](TScript& script) {
         WriteSettingsFrame(script, {{H2_SETTINGS_INITIAL_WINDOW_SIZE, 0}});
         script.Request(1, Open);
         script.Data(1, End, std::string(1000, 'x'));
         for (int update = 0; update < 100; ++update) WriteWindowUpdateFrame(script, 1, 1);
       },
       true},
      {[](TScript& script) { WriteSettingsFrame(script, TH2SettingsArray(1'000)); }, true},
      {[](TScript& script) {
         for (uint32_t id = 1; id < 200; id += 2) script.Request(id, End);
       },
       false},
  };
  for (const auto& [send, endsEarly] : cases) {
    TScript script;
    send(script);
    const std::vector<std::string> frames =
        script.Run({.FirstRequestTimeout = Timeout, .IdleTimeout = Timeout}, Frame, 3ms);
    EXPECT_EQ(!frames.empty() && frames.back() == "goaway 0", endsEarly);
    EXPECT_EQ(script.Unread > 0, endsEarly);
  }
}

TEST(H2Connection, AWaitForInputEndsAtTheDeadline) {
  using namespace std::chrono;
  TScript script;
  script.Request(1, End);
  TScriptedTransport transport(script.Sent.Bytes());
  TH2Connection connection(transport, {.FirstRequestTimeout = 50, .IdleTimeout = 50});
  int longestWait = 0;
  // The argument is how long the connection is willing to wait. Sleeping exactly that long shows
  // that it never asks for more than the 50 ms left to it.
  connection.WaitForInput = [&](int milliseconds) {
    longestWait = std::max(longestWait, milliseconds);
    if (transport.Input.Remaining() > 0) return true;
    std::this_thread::sleep_for(milliseconds * 1ms);
    return false;
  };
  TKivCustomHTTPServer server;
  const auto start = steady_clock::now();
  EXPECT_THROW(TH2Dispatcher(server).Serve(connection), EH2FrameError);
  EXPECT_LT(steady_clock::now() - start, 1s);
  EXPECT_LE(longestWait, 50);
  EXPECT_EQ(TScript::Describe(TViewStream(transport.Output.Bytes())).back(), "goaway 0");
}

TEST(H2Connection, FloodsEndTheConnectionEarly) {
  const std::pair<void (*)(TScript&, uint32_t), const char*> floods[] = {
      {[](TScript& s, uint32_t id) {
         // The header block is opened and never ended; the frames carry nothing, so a limit on its
         // size alone would not stop them.
         id == 1 ? WriteHeadersFrame(s, 1, {}, 0) : WriteContinuationFrame(s, 1, {}, 0);
       },
       "goaway 11"},
      {[](TScript& s, uint32_t id) {
         // The same with 99 bytes a frame, which grows the block without end.
         id == 1 ? WriteHeadersFrame(s, 1, {}, 0) : WriteContinuationFrame(s, 1, TBytes(99), 0);
       },
       "goaway 11"},
      {[](TScript& s, uint32_t id) { s.Request(id, End), WriteRstStreamFrame(s, id, H2_CANCEL); },
       "goaway 11"},
      {[](TScript& s, uint32_t id) { s.Request(id, Open), WriteWindowUpdateFrame(s, id, 0); }, "goaway 11"},
      {[](TScript& s, uint32_t) {
         // Each SETTINGS frame calls for an acknowledgement, which makes it work for the server
         // though it changes nothing.
         WriteSettingsFrame(s, {{H2_SETTINGS_ENABLE_PUSH, 0}});
       },
       "goaway 11"},
      {[](TScript& s, uint32_t) { WritePingFrame(s, TBytes(8)); }, "goaway 11"},
      {[](TScript& s, uint32_t) { WriteWindowUpdateFrame(s, 0, 1); }, "goaway 11"},
      {[](TScript& s, uint32_t id) { s.Request(id, End), WriteWindowUpdateFrame(s, id, 1); }, "goaway 11"},
      {[](TScript& s, uint32_t id) { id == 1 ? s.Request(1, End) : WriteWindowUpdateFrame(s, 1, 0); },
       "goaway 11"},
      {[](TScript& s, uint32_t id) { s.SplitRequest(id, 10); }, "goaway 11"},
      {[](TScript& s, uint32_t) {
         s.WriteBuffer(TBytes{0, 0, 0, 0xfa, 0, 0, 0, 0, 0});
       },
       "goaway 11"},
      {[](TScript& s, uint32_t id) {
         // A PRIORITY frame with a dependency on stream 0. The ids are odd, so the remainder is at
         // least 1 and the frame never falls on stream 0, which would be a protocol error instead
         // of a flood.
         s.WriteBuffer(TBytes{0, 0, 5, 2, 0, 0, 0, 0, uint8_t(id % 256), 0, 0, 0, 0, 0});
       },
       "goaway 11"},
      {[](TScript& s, uint32_t id) { id == 1 ? s.Request(1, Open) : s.Data(1, Open, ""); }, "goaway 11"},
  };
  for (const auto& [send, expected] : floods) {
    TScript script;
    // 15,000 rounds with odd ids from 1, as a client must number its streams. Where a flood needs
    // a stream or block to be opened first, the round with id 1 does that.
    for (uint32_t id = 1; id < 30'000; id += 2) send(script, id);
    EXPECT_EQ(script.Run().back(), expected);
    EXPECT_GT(script.Unread, 0);
  }
}

TEST(H2Connection, AProtocolViolationIsAnsweredWithGoaway) {
  // Each text is a frame in hex: three bytes of length, one of type, one of flags, four of stream
  // id, then the payload. So 004001 is 16,385, one more than a frame may carry by default, and an
  // update of 7fffffff on top of the first 65,535 takes the window beyond 2^31 - 1.
  const std::pair<const char*, int> cases[] = {
      {"004001 00 00 00000003", 6},                                   // Too long.
      {"000001 00 08 00000003 01", 1},                                // Too much padding.
      {"000000 00 00 00000005", 1},                                   // DATA on an idle stream.
      {"000004 01 24 00000005 00000000", 1},                          // No room for the priority.
      {"000000 01 04 00000004", 1},                                   // An even id.
      {"000000 01 04 00000001", 1},                                   // An id that was passed over.
      {"000001 01 04 00000005 ff", 9},                                // Bad compression.
      {"000000 01 00 00000005 000005 02 00 00000005 0000000000", 1},  // PRIORITY within a block.
      {"000000 01 00 00000005 000000 09 04 00000007", 1},             // CONTINUATION of another stream.
      {"000003 03 00 00000003 000000", 6},                            // A short RST_STREAM.
      {"000007 04 00 00000000 00000000000000", 6},                    // A setting and a byte.
      {"000006 04 00 00000000 0004 80000000", 3},                     // Too wide a window.
      {"000008 06 00 00000003 0000000000000000", 1},                  // PING on a stream.
      {"000004 08 00 00000000 7fffffff", 3},                          // The window overflows.
      {"000001 fa 00 00000000 00 000000 05 04 00000003", 1},          // PUSH_PROMISE, after an unknown type.
      {"000004 03 00 00000003 00000008 000000 01 05 00000003", 5},    // HEADERS on a closed stream.
      {"000005 02 00 00000005 0000000510", 1},                        // A stream that depends on itself.
  };
  for (const auto& [hex, code] : cases) {
    TScript script;
    // Opening stream 3 passes over id 1 and leaves 5 idle, which several of the cases rely on.
    script.Request(3, Open);
    TBytes frames;
    ASSERT_TRUE(TryDecodeHex(ReplaceAll(hex, " ", ""), frames));
    script.WriteBuffer(frames);
    EXPECT_THAT(script.Run(), ElementsAre(Format("goaway %d", code))) << hex;
  }
}

}  // namespace
}  // namespace kiv
