/*
 * Tests the terminal from typed bytes to host and from host output to painted screen. Most tests
 * use the Terminal fixture, where a recorder stands for the host and a memory driver for the
 * screen, so a pass needs no real terminal; others start a shell on a pseudo-terminal. Events take
 * effect only in Update, so the helpers settle before they read what was sent, and the model
 * reaches the driver's frame through UpdateView before a test paints it.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <tuple>

#include <kiv/core/files.h>
#include <kiv/test/tempfolder.h>
#include <kivterm/pty.h>

#include "console/ansipainter.h"
#include "console/inputdecoder.h"
#include "emulator/outputfilter.h"
#include "rig.h"

namespace kivterm {
namespace {

using TPty = TTerminalInputOutputConnection_UnixPty;

// A host that gives nothing and keeps what it gets. Sizes go into the same string as the bytes, so
// a test sees resizes and their order among the writes.
struct TRecorder : ITerminalInputOutputConnection {
  bool IsDataAvailable() override { return false; }
  bool IsClosed() override { return false; }
  ptrdiff_t Read(std::span<char>) override { return 0; }
  void Write(std::string_view bytes) override {
    Sent += bytes;
    ++Writes;
  }
  void Resize(int width, int height) override { Sent += fmt::format("{}x{}", width, height); }

  std::string Sent;
  int Writes = 0;
};

struct Terminal : testing::Test, TMemoryTerminal {
  Terminal() { Connection = Host; }

  void Receive(std::string_view bytes) { Controller().ReceiveData(bytes); }
  std::string Sent() {
    Settle();
    // Taking the text empties it, so each call gives only what was sent since the last one.
    return std::exchange(Host->Sent, {});
  }
  std::string Typed(std::string_view bytes) {
    // One byte at a time, so that the decoder meets each sequence and each UTF-8 character in
    // pieces. Flush then releases a lone escape, which might have been the start of a sequence.
    for (const char& c : bytes) Decoder.Decode({&c, 1});
    Decoder.Flush();
    return Sent();
  }
  std::string Screen() {
    std::string text;
    for (int y = 0; y < GetHeight(); ++y) text += Model().RowText(y) + "|";
    return text;
  }
  // What the painter writes to show the screen as it is now.
  std::string Paint() {
    Model().UpdateView();
    // The painter lives as long as the fixture and writes only what differs from its last call.
    // Tests that want the whole screen make a new TAnsiPainter.
    return Painter.Paint(Driver().Frame);
  }
  void Start(const std::string& script) {
    Connection =
        std::make_shared<TPty>("sh", std::vector<std::string>{"-c", script}, GetWidth(), GetHeight());
  }

  std::shared_ptr<TRecorder> Host = std::make_shared<TRecorder>();
  TInputDecoder Decoder{Driver().Input};
  TAnsiPainter Painter;
};

TKeyEvent Key(int code, TShiftState state = {}) {
  // The scan code sits in the high byte: 0x3B becomes 0x3B00.
  return {.VirtualScanCode = static_cast<uint16_t>(code << 8), .ShiftState = state};
}

TEST(Palette, TheClosestColourIsThatOfAFullSearch) {
  for (int i = 0; i < 20'000; ++i) {
    // The first 9000 colours have equal red and blue and a green up to 35 steps on, to search
    // closely around the greys; the rest are scattered.
    const int r = i % 256, g = i < 9000 ? (r + i / 256) % 256 : i * 7 % 253, b = i < 9000 ? r : i * 13 % 251;
    std::pair best{INT32_MAX, 0};
    for (int index = 0; const int rgb : PaletteData) {
      const int dr = r - (rgb >> 16), dg = g - (rgb >> 8 & 255), db = b - (rgb & 255);
      // Pairs compare by distance first and index second, so of two equally close colours the
      // lower index wins.
      best = std::min(best, {dr * dr + dg * dg + db * db, index++});
    }
    ASSERT_EQ(FindClosestColor(r, g, b), best.second) << r << " " << g << " " << b;
  }
  EXPECT_EQ(FindClosestColor(255, 0, 0), cColor196);
  EXPECT_EQ(FindClosestColor(170, 0, 0), cRed);
  EXPECT_EQ(FindClosestColor(128, 128, 128), cColor244);
}

TEST(Keys, ReachARawChildInEachMode) {
  // Each mode has the output that sets it and the bytes the child must then get. The second
  // switches cursor keys to \033O and Enter to \r\n; the third shortens \033[ to the single byte
  // \233 and \033O to \217.
  const std::pair<std::string, std::string> modes[] = {
      {"", "\033OP\033[A\033[1;2A\033[15;6~\033[24;3~\033[3~\033[1;5H\033[Z\033q\033=\r"},
      {"\033[?25;1h\033[20h",
       "\033OP\033OA\033[1;2A\033[15;6~\033[24;3~\033[3~\033[1;5H\033[Z\033q\033=\r\n"},
      {"\033 G", "\217P\233A\2331;2A\23315;6~\23324;3~\2333~\2331;5H\233Z\033q\033=\r"}};
  for (const auto& [setUp, expected] : modes) {
    const kiv::test::TTempFolder folder;
    TMemoryTerminal terminal;
    // The terminal is raw before "ready" appears, so no key is sent too early. `head` stops after
    // the expected number of bytes, which ends the child and with it Run.
    const char* script = R"(stty raw -echo; printf '%sready' "$1"; head -c $2 > "$0")";
    terminal.Connection = std::make_shared<TPty>(
        "sh",
        std::vector<std::string>{"-c", script, folder.PathOf("keys"), setUp, std::to_string(expected.size())},
        20, 5);
    for (bool closed = false; !closed && terminal.Model().RowText(0) != "ready";) terminal.Update(closed);
    // Twelve keys give eleven answers, for 0x98 sends nothing. The number behind a semicolon is 1
    // plus 1 for Shift, 2 for Alt and 4 for Ctrl: 15;6 is Ctrl+Shift+F5.
    terminal.Driver().Input.Keys = {Key(0x3B),
                                    Key(0x48),
                                    Key(0x48, {ssShift}),
                                    Key(0x62, {ssShift}),
                                    Key(0x8C),
                                    Key(0x53),
                                    Key(0x77),
                                    Key(0x0F),
                                    Key(0x98),
                                    Key(0x10),
                                    Key(0x83),
                                    {.UnicodeChar = '\r'}};
    terminal.Run();
    EXPECT_EQ(kiv::ReadFile(folder.PathOf("keys")), expected);
  }
}

TEST_F(Terminal, PassesTypingOnUnchanged) {
  std::string keys = "a\003\177é😀\033x\033X\033[Z\033OP\033OS\033[D\033[F\033[5~\033[17~";
  for (const char* key : {"1;{}P", "1;{}R", "15;{}~", "21;{}~", "24;{}~"}) {
    for (const int m : {2, 3, 5, 6}) keys += "\033[" + fmt::format(fmt::runtime(key), m);
  }
  for (const char* key : {"1;{}A", "1;{}B", "1;{}C", "1;{}F", "2;{}~", "6;{}~"}) {
    for (const int m : {2, 5, 6}) keys += "\033[" + fmt::format(fmt::runtime(key), m);
  }
  EXPECT_EQ(Typed(keys), keys);
  EXPECT_EQ(Typed("\033"), "\033");
  // Other spellings of Home and Up come out in the usual form, while Alt+Up and an unknown number
  // send nothing.
  EXPECT_EQ(Typed("\033[1~\033OA\033[1;3A\033[99~"), "\033[H\033[A");
}

TEST_F(Terminal, PairsSurrogatesAndHeedsLockAndEcho) {
  // The high half before x and the low halves without a partner are dropped. The zero between the
  // last two does not part them, so they still form the emoji.
  for (const char16_t c : {0xDE00, 0xD83D, 0x78, 0xDE00, 0xD83D, 0, 0xDE00}) {
    Driver().Input.Keys.push_back({.UnicodeChar = c});
  }
  EXPECT_EQ(Sent(), "x😀");
  Receive("\033[2h");
  EXPECT_EQ(Typed("a"), "");
  Receive("\033[2;12l\033[3");
  // The reset of mode 2 unlocks the keyboard and that of 12 turns local echo on. The echoed b
  // arrives inside the unfinished \033[3 and must not become part of it; the 1m that follows
  // completes the colour.
  EXPECT_EQ(Typed("b"), "b");
  Receive("1mc");
  EXPECT_EQ(Screen(), "bc|||||");
}

TEST_F(Terminal, ReportsTheMouseOnlyWhenAsked) {
  const std::string clicks = "\033[<0;3;2M\033[<32;4;2M\033[<0;4;2m\033[<2;4;2M\033[<2;4;2m\033[<65;1;1M";
  EXPECT_EQ(Typed(clicks), "");
  // 1002 asks for clicks and for motion with a button down, 1006 for this notation, where 32 is
  // added for motion, 65 is the wheel and a final m is a release.
  Receive("\033[?1002;1006h");
  EXPECT_EQ(Typed(clicks), clicks);
}

std::string Repeated(std::string_view text, int count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

TEST_F(Terminal, InterpretsOutputWhereverItIsCut) {
  const std::pair<std::string, std::string> cases[] = {
      {"a中e\u0301\033]0;title\007\033Pq#0\033\\!", "a中e\u0301!|||||"},
      {"👨‍👩‍👧x👩🏽‍💻y🏳️‍🌈z",
       "👨‍👩‍👧x👩🏽‍💻y🏳️‍🌈z|||||"},
      // Long runs of text, with the modes and character sets that change where and what they write.
      {"0123456789abcdefghijXYZ", "0123456789abcdefghij|XYZ||||"},
      {"\033[?7l0123456789abcdefghijXYZ", "0123456789abcdefghiZ|||||"},
      {"\033[4h0123456789abcdef\033[1G0123456789", "01234567890123456789|||||"},
      {"\033(0qqqqqqqqqqqqqq\033(Bqq", Repeated("─", 14) + "qq|||||"},
      {"\033)0\016qqqqqqqqqqqq\017qq", Repeated("─", 12) + "qq|||||"},
      {"0123456789\033[s\033(0\033[uqqqqqqqqqqqq", "0123456789" + Repeated("─", 10) + "|──||||"},
      {"0123456789abcde\u0301", "0123456789abcde\u0301|||||"},
      {"1\r\n2\r\n3\r\n4\033[2;3r\033[2H\033M", "1||2|4||"},
      {"abcdef\033[2G\033[2P\033[@", "a def|||||"},
      {"ab\r\ncd\033[?69h\033[2;3s\033[S", "ad|c||||"},
      {"x\033[?1049hy\033[?1049lz\033[2b", "xzzz|||||"},
      // A repetition fills the line at the most.
      {"x\033[9999999bY", Repeated("x", 20) + "|Y||||"},
      {"ab中\033[99b", "ab" + Repeated("中", 9) + "|||||"},
      {"\033([b", "b|||||"},
      {"a\033[sbc\033[uX", "aXc|||||"},
      {"\u0085\u009Ba\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1m\033[99999999999Cb",
       "a                  b|||||"}};
  for (const auto& [output, screen] : cases) {
    // Each output is fed in two parts, cut at each byte in turn, even within a UTF-8 character.
    // The reset in front makes the rounds independent.
    for (size_t cut = 0; cut < output.size(); ++cut) {
      Receive("\033c" + output.substr(0, cut));
      Receive(output.substr(cut));
      ASSERT_EQ(Screen(), screen) << cut;
    }
  }
  Receive("\033c\033[31m0123456789abcdef\033[m!\033[2;3H\033[6n");
  // The sixteen red characters fill columns 0 to 15, so column 16 holds the '!' written after the
  // colour was reset.
  EXPECT_EQ(Model().GetCell(14, 0).Attribute.ForegroundColor, cRed);
  EXPECT_EQ(Model().GetCell(16, 0).Attribute.ForegroundColor, cDefaultForeground);
  EXPECT_EQ(Sent(), "\033[2;3R");
}

// Most of a long run of plain text goes to the model past libvterm, but never one byte on its own: fed a byte
// at a time, all of it goes through libvterm.
TEST(Emulator, PutsLongRunsOfTextAsLibvtermWould) {
  const std::string cases[] = {
      "0123456789abcdefghijklmnopqrstuvwxyz\r\n0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn",
      "\033[?7l0123456789abcdefghijklmnopqrstuvwxyz\033[?7h\r\n\033[18G0123456789abcdefghijklmnopq",
      "\033[19G_\033[6n0123456789abcdef\033[1;20H_0123456789abcdef",
      "\033[31;1;4m0123456789\033[7;44m0123456789\033[m0123456789\033[38;5;200m0123456789",
      "abcdefghijklmnop\033[1G\033[4h0123456789\033[4l\r\n\033[4h0123456789abcdefghijkl\033[4l",
      "\033[?69h\033[3;12s\033[1;5H0123456789abcdefghij\r\n\033[?69l0123456789abcdefghij",
      "\033[2;4r\033[4H0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\033[r",
      "\033(0lqqqqqqqqqqk\033(B\r\n\033)0\016xxxxxxxxxxxx\017xxxxxxxxxx\r\n\033*0\033Nqqqqqqqqqqqq\r\n"
      "\033nqqqqqqqqqqqq\033(B\017",
      "\r\n\r\n\033(0\0337\033(B\033[Hqqqqqqqqqq\0338qqqqqqqqqqq\r\n\033(B\033(0\033[s\033(Bqqqqqqqqqq\033[u"
      "qqqqqqqqqqq",
      "\033(0\033[?1049h\033(Bqqqqqqqqqq\033[?1049lqqqqqqqqqqq",
      "中文字0123456789\033[2G0123456789ab\033[3;1H0123456789\u0301abcdefgh\u0301\u0302",
      "🥰🫠\033[1Gabcdefghij\033[2;3H👨\u200d👩\u200d👧abcdefghij\033[5b0123456789",
      "0123456789\033[1\"qabcdefghij\033[0\"q\033[1G\033[?2K\033[2;1H0123456789abcdefgh\033[1K",
      "0123456789\033[?1049habcdefghijklmnop\033[2Jqrstuvwxyzabcdefgh\033[?1049l0123456789",
      "\033[?6h\033[2;4r0123456789abcdefghijklmnopqrstuvwxyz\033[?6l\033[r0123456789abcdefghij",
      "\033[20Gx\033[1Cabcdefghijkl\033[5D\033[Kmnopqrstuvwxyz\tabcdefghijkl\010\010abcdefghij",
  };
  for (const std::string& output : cases) {
    TMemoryTerminal whole, bytewise;
    const auto wholeHost = std::make_shared<TRecorder>(), bytewiseHost = std::make_shared<TRecorder>();
    whole.Connection = wholeHost;
    bytewise.Connection = bytewiseHost;
    // The request for the cursor's position adds a reply to what is compared, so a cursor that
    // ends elsewhere shows even in the sent bytes.
    whole.Controller().ReceiveData(output + "\033[6n");
    for (const char& c : output + "\033[6n") bytewise.Controller().ReceiveData({&c, 1});
    for (TMemoryTerminal* terminal : {&whole, &bytewise}) {
      terminal->Settle();
      terminal->Model().UpdateView();
    }
    const TFrame &expected = bytewise.Driver().Frame, &frame = whole.Driver().Frame;
    EXPECT_EQ(wholeHost->Sent, bytewiseHost->Sent) << output;
    EXPECT_EQ(std::tuple(frame.CursorX, frame.CursorY, frame.CursorVisible),
              std::tuple(expected.CursorX, expected.CursorY, expected.CursorVisible))
        << output;
    // The frame holds rows of 20 cells one after another: cell 45 is column 5 of row 2.
    for (size_t i = 0; i < expected.Cells.size(); ++i) {
      ASSERT_EQ(frame.Cells[i], expected.Cells[i]) << output << " at " << i % 20 << "," << i / 20;
    }
  }
}

TEST_F(Terminal, ResizesOnceAndKeepsTheCursorLine) {
  Receive("1\r\n2\r\n3\r\n4\r\n5\0337");
  Driver().CurrentSize = {4, 2};
  EXPECT_EQ(Sent(), "4x2");
  // The size is unchanged by now, so the host must not hear of it again.
  EXPECT_EQ(Sent(), "");
  Receive("\0338x");
  // The position saved behind the 5 has moved up with its line, so x lands there and not in a row
  // that is gone.
  EXPECT_EQ(Screen(), "4|5x|");
}

TEST_F(Terminal, KeepsTheNewestLinesWhenResizedUnderAFullScreenProgram) {
  Receive("1\r\n2\r\n3\r\n4\r\n5\033[?1049h\033[Htop");
  Driver().CurrentSize = {4, 3};
  Settle();
  EXPECT_EQ(Screen(), "top|||");
  Receive("\033[?1049lx");
  // The hidden main screen was cut to three rows too and kept its last lines. The cursor comes
  // back behind the 5.
  EXPECT_EQ(Screen(), "3|4|5x|");
}

TEST_F(Terminal, ShowsRecentEmojiInTwoCells) {
  Receive("🥰a🫠\033[bb\033[6n");
  // Two emoji, a, the repeated emoji and b take 2 + 2 + 1 + 2 + 1 = 8 columns, which leaves the
  // cursor in the ninth.
  EXPECT_EQ(Sent(), "\033[1;9R");
  Model().UpdateView();
  EXPECT_THAT(TAnsiPainter().Paint(Driver().Frame),
              testing::HasSubstr("🥰\033[1;3Ha🫠\033[1;6H🫠\033[1;8Hb"));
}

// An emoji sequence is one grapheme cluster, as wide as its first character.
TEST_F(Terminal, KeepsEmojiSequencesWhole) {
  Receive("👨‍👩‍👧x🏳️‍🌈y👋🏽\U000E0100\033[6n");
  // The flag counts one column, as its first character does: 2 + 1 + 1 + 1 + 2 is 7, so the cursor
  // stands in column 8.
  EXPECT_EQ(Sent(), "\033[1;8R");
  EXPECT_EQ(Model().GetCell(0, 0).ExtendedGraphemeCluster, u"👨‍👩‍👧");
  EXPECT_EQ(Model().GetCell(5, 0).ExtendedGraphemeCluster, u"👋🏽\U000E0100");
  Model().UpdateView();
  EXPECT_THAT(TAnsiPainter().Paint(Driver().Frame),
              testing::HasSubstr("👨‍👩‍👧\033[1;3Hx🏳️‍🌈\033[1;5Hy👋🏽\U000E0100" +
                                 std::string(13, ' ') + "\033[1;8H"));

  Receive("\033ca\u200D\u200Db👨\u200Dc");
  Model().UpdateView();
  // Joiners that do not link two emoji are dropped, and the letter behind one gets a cell of its
  // own.
  EXPECT_THAT(TAnsiPainter().Paint(Driver().Frame), testing::HasSubstr("ab👨\033[1;5Hc"));
}

TEST_F(Terminal, KeepsSkinToneModifiersWithTheirEmoji) {
  Receive("👍🏽 👋🏿\r\n✌🏻x");
  EXPECT_EQ(Model().GetCell(0, 0).ExtendedGraphemeCluster, u"👍🏽");
  EXPECT_EQ(Model().GetCell(3, 0).ExtendedGraphemeCluster, u"👋🏿");
  EXPECT_EQ(Model().GetCell(0, 1).ExtendedGraphemeCluster, u"✌🏻");
  Model().UpdateView();
  // Any cursor motion right after the modifier would make tmux drop it.
  EXPECT_THAT(TAnsiPainter().Paint(Driver().Frame),
              testing::AllOf(testing::HasSubstr("👍🏽 👋🏿 "), testing::HasSubstr("✌🏻x")));
}

TEST_F(Terminal, WritesARowFromASkinToneModifierOnWithoutCursorMotions) {
  // tmux gives the modifier columns of its own, so a move to our column of "👋🏿" would overwrite the b.
  Receive("a👍🏽b 👋🏿 z");
  EXPECT_THAT(Paint(), testing::HasSubstr("\033[1;1Ha👍🏽b 👋🏿 z   "));
  Receive("\033[1;5Hc\r\nd");
  // Only column 5 changed, yet writing starts at column 2, where the emoji with the modifier
  // stands, and goes on through the row without a motion.
  EXPECT_THAT(Paint(), testing::AllOf(testing::HasSubstr("\033[1;2H👍🏽bc👋🏿 z   "),
                                      testing::HasSubstr("\033[2;1Hd\033[2;2H")));
  Receive("\r\n\r\na👩🏽‍💻b");  // The modifier inside a sequence, too.
  EXPECT_THAT(Paint(), testing::HasSubstr("\033[4;1Ha👩🏽‍💻b   "));
}

// Without wrapping, tmux puts what follows a character in the last column before it.
TEST_F(Terminal, WritesACharacterWithMarksInTheLastColumnWithWrapping) {
  Receive("\033[1;20H1\uFE0F\u20E3\033[2;20Hx");
  // Wrapping is on just for this character and off again before the next motion.
  EXPECT_THAT(Paint(), testing::HasSubstr("\033[1;20H\033[?7h1\uFE0F\u20E3\033[?7l\033[2;20Hx"));
}

TEST_F(Terminal, TreatsOddSequencesAsTmuxDoes) {
  const std::string marks = [] {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "\u0301";
    return text;
  }();
  // tmux takes an unknown colour for the default one, and a colour's numbers for no attribute of their own.
  Receive("e" + marks + "x\r\nabc\033[5;3rX\033[38;5;999mY\033[31;1;38;5;300mZ\033[0;38;5;38;5;300mW\033[6n");
  // Seven characters leave the cursor in column 8. The margins 5;3 are upside down and ignored, so
  // they do not send the cursor home before X.
  EXPECT_EQ(Sent(), "\033[2;8R");
  EXPECT_EQ(Model().GetCell(0, 0).ExtendedGraphemeCluster.size(), TOutputFilter::MaxClusterCodePoints);
  EXPECT_EQ(Model().GetCell(1, 0).ExtendedGraphemeCluster, u"x");
  EXPECT_EQ(Model().GetCell(4, 1).Attribute.ForegroundColor, cDefaultForeground);
  EXPECT_EQ(Model().GetCell(5, 1).Attribute.ForegroundColor, cDefaultForeground);
  EXPECT_TRUE(Model().GetCell(5, 1).Attribute.RenditionFlags.Contains(rfBold));
  // After 38;5;38 sets the colour, the next 5 stands for itself and means blinking, and 300 means
  // nothing.
  EXPECT_EQ(Model().GetCell(6, 1).Attribute.ForegroundColor, ColorFromSGR(38));
  EXPECT_TRUE(Model().GetCell(6, 1).Attribute.RenditionFlags.Contains(rfBlinkSlow));
  Receive("\033#8\033[6n");
  EXPECT_EQ(Sent(), "\033[1;1R");
}

TEST_F(Terminal, SendsThePasteThatWaitsInLargeWrites) {
  const std::string paste = [] {
    std::string text;
    while (text.size() < 100'000) text += "é\tline \033[A\r";
    return text;
  }();
  EXPECT_EQ(Typed(paste), paste);
  // The whole paste is queued before the terminal makes a pass, so it can be gathered into few
  // writes instead of one for each key.
  EXPECT_LE(Host->Writes, 3);
}

TEST_F(Terminal, BracketsAPasteOnlyWhenTheHostAsksAndNeverPassesItsBounds) {
  // A bound inside the text is dropped, and one outside a paste is no key.
  const std::string paste = "\033[200~ls\r\033[200~rm \033[1;2A\033[201~x\033[201~";
  // The host has not asked for bounds, so both kinds vanish. The first end closes the paste, x is
  // typed normally, and the second end is ignored.
  EXPECT_EQ(Typed(paste), "ls\rrm \033[1;2Ax");
  Receive("\033[?2004h");
  EXPECT_EQ(Typed(paste), "\033[200~ls\rrm \033[1;2A\033[201~x");
  // The paste breaks off within what may be its closing bound. The a can go out at once, but
  // \033[20 has to wait until the next bytes decide.
  Decoder.Decode("\033[200~a\033[20");
  EXPECT_EQ(Sent(), "\033[200~a");  // The end may have yet to come.
  Decoder.Decode("1~b");
  EXPECT_EQ(Sent(), "\033[201~b");
  Receive("\033c");
  // The reset also switched bracketing off.
  EXPECT_EQ(Typed(paste), "ls\rrm \033[1;2Ax");
}

// Keys from a text, made as they are taken, as a terminal delivers a paste.
struct TPasteKeyboard : TTerminalKeyboardInput {
  bool IsEventAvailable() override { return Taken < Text.size(); }
  TKeyEvent GetEvent() override { return {.UnicodeChar = static_cast<char16_t>(Text[Taken++])}; }

  std::string Text;
  size_t Taken = 0;
};

// Members are built in this order: the mouse needs the view's driver, and the terminal needs all
// three devices.
struct Paste : testing::Test {
  const kiv::test::TTempFolder Folder;
  TMemoryView View;
  TPasteKeyboard Keyboard;
  TTerminalPointingDeviceInput_Mouse Mouse{View.Driver()};
  TTerminal Terminal{View, Keyboard, Mouse};
};

TEST_F(Paste, OfAnySizeReachesAHostThatEchoesItWhole) {
  std::string expected;
  for (int line = 0; expected.size() < 20'000'000; ++line) expected += fmt::format("{:078}\n", line);
  Keyboard.Text = expected;
  // A paste sends Enter as \r, which the child's terminal turns back into the newline that
  // `expected` has. The \004 added next, at the start of a line, ends the input of `cat`.
  std::ranges::replace(Keyboard.Text, '\n', '\r');
  Keyboard.Text += '\004';
  Terminal.Connection = std::make_shared<TPty>(
      "sh", std::vector<std::string>{"-c", "cat > \"$0\"", Folder.PathOf("pasted")}, 80, 24);
  Terminal.Run();
  EXPECT_EQ(Keyboard.Taken, Keyboard.Text.size());
  // Compared with == so that a failure does not print 20 million bytes.
  EXPECT_TRUE(kiv::ReadFile(Folder.PathOf("pasted")) == expected);
}

TEST_F(Paste, WaitsForAHostThatDoesNotReadWhileTheScreenGoesOn) {
  const char* script =
      "stty raw -echo; printf ready; sleep 0.5; printf done; sleep 1.5; : > \"$0\"; cat >/dev/null";
  Terminal.Connection =
      std::make_shared<TPty>("sh", std::vector<std::string>{"-c", script, Folder.PathOf("reading")}, 20, 5);
  bool closed = false;
  int passes = 0;
  // The first round waits for the host to turn echo off, then supplies the paste. The second
  // counts the passes made while the host leaves that paste unread.
  for (const std::string_view shown : {"ready", "readydone"}) {
    for (passes = 0; !closed && Terminal.Model().RowText(0) != shown; ++passes) Terminal.Update(closed);
    Keyboard.Text.assign(1'000'000, 'x');  // Once the host no longer echoes.
  }
  // The host makes this file just before it starts to read, so its absence proves that the checks
  // below ran while it was not reading.
  EXPECT_FALSE(kiv::FileExists(Folder.PathOf("reading")));
  EXPECT_LT(Keyboard.Taken, 200'000u);  // What waits is bounded.
  EXPECT_LT(passes, 1000);              // In half a second: the terminal waits, rather than spin.
}

TEST_F(Terminal, PaintsOnlyChangesAndNoControlCharacters) {
  Receive("old");
  // Lets the painter record "old", so that the next call has only the differences to write.
  Paint();
  Receive("\033[1;31;104m中\033[0;38;2;255;0;0mb");
  EXPECT_EQ(Model().GetCell(3, 0).Attribute, (TAttribute{cRed, cLightBlue, {rfBold}}));
  Model().PutCluster(0, 1, u"\033]0;x", 1, DefaultAttribute);
  // The colour 255, 0, 0 comes out as number 196. The cluster put into row 1 begins with an escape
  // character, and none of it may reach the output.
  EXPECT_EQ(Paint(),
            "\033[?25l\033[0m\033[1;4H\033[0;1;31;104m中\033[1;6H\033[0;38;5;196mb\033[1;7H\033[?25h");
}

TEST_F(Terminal, WaitsOnlyWhileNothingHappens) {
  for (int i = 0; i < 20; ++i) Settle();
  // The wait is in microseconds and has grown past 10 milliseconds over the quiet passes. Output
  // brings it back to zero at once.
  EXPECT_GT(Driver().LastWait, 10'000);
  Receive("x");
  Settle();
  EXPECT_EQ(Driver().LastWait, 0);
}

// A host that has `Pending` bytes to give, and counts what it gave.
struct TFeeder : TRecorder {
  bool IsDataAvailable() override { return Pending > 0; }
  ptrdiff_t Read(std::span<char> buffer) override {
    const size_t count = std::min(buffer.size(), Pending);
    std::fill_n(buffer.begin(), count, 'x');
    Pending -= count;
    return static_cast<ptrdiff_t>(count);
  }

  size_t Pending = 0;
};

TEST_F(Terminal, ReadsAtMost1024BytesAPass) {
  const auto feeder = std::make_shared<TFeeder>();
  feeder->Pending = 1500;
  Connection = feeder;
  bool closed = false;
  Update(closed);
  // 1500 - 1024 = 476, which the second pass takes whole.
  EXPECT_EQ(feeder->Pending, 476);
  Update(closed);
  EXPECT_EQ(feeder->Pending, 0);
  EXPECT_FALSE(closed);
}

TEST_F(Terminal, ShowsTheLastLineOfAChildThatExitsAtOnce) {
  Start("seq 100000; kill -9 $$");
  // Named in full because testing::Test has a Run of its own.
  TTerminal::Run();
  // The shell is killed right after `seq`, so the last lines have to be read although the child is
  // gone.
  EXPECT_EQ(Screen(), "99997|99998|99999|100000||");
  // Row 3 begins at cell 60 and holds 100000. The frame is checked as well as the model, since the
  // last output must also be drawn.
  EXPECT_EQ(Driver().Frame.Cells[3 * 20].Cell.ExtendedGraphemeCluster, u"1");
  EXPECT_TRUE(Connection->IsClosed());
}

TEST_F(Terminal, WritesToAChildThatIsItselfWriting) {
  Start("stty raw -echo; printf ready; head -c 300000");
  for (bool closed = false; !closed && Model().RowText(0) != "ready";) Update(closed);
  std::string sent, received;
  while (sent.size() < 300'000) sent += fmt::format("{:10}", sent.size());
  // The child sends back what it reads, and neither direction can hold 300,000 bytes. A Write that
  // did not take in output meanwhile would leave both sides waiting for each other.
  Connection->Write(sent);
  for (char buffer[999]; received.size() < sent.size();) {
    // Read may give a negative count, which must not reach `append` as a huge size.
    received.append(buffer, std::max<ptrdiff_t>(Connection->Read(buffer), 0));
  }
  EXPECT_TRUE(received == sent);
  TTerminal::Run();
  Connection->Write(sent);  // Nobody is left to take it.
}

TEST_F(Terminal, AWriteToAChildThatOnlyWritesRaisesRatherThanLoseBytes) {
  // This child writes far more than it is asked to take and reads nothing, so Write cannot finish
  // by waiting and has to raise.
  Start("stty raw -echo; printf ready; head -c 40000000 /dev/zero; sleep 10");
  for (bool closed = false; !closed && Model().RowText(0) != "ready";) Update(closed);
  EXPECT_THAT([&] { Connection->Write(std::string(1'000'000, 'x')); },
              testing::ThrowsMessage<kiv::ETerminal>(testing::HasSubstr("does not read")));
}

TEST(PseudoTerminal, ReportsAMissingProgramAndLeavesNoChild) {
  EXPECT_THAT(
      [] { TUnixPseudoTerminal("no such; program", {}, 80, 24); },
      testing::ThrowsMessage<kiv::ETerminal>(testing::HasSubstr("\"no such; program\": No such file")));
  const pid_t child = TUnixPseudoTerminal("sleep", {"1000"}, 80, 24).ChildId();
  // The temporary is destroyed at the end of the line above. Signal 0 only asks whether the
  // process exists, and a child that had ended but not been waited for would still count, so -1
  // shows that it was reaped as well.
  EXPECT_EQ(kill(child, 0), -1);
}

}  // namespace
}  // namespace kivterm
