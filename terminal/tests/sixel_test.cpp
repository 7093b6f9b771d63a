/*
 * Holds the sixel code to exact strings, to the decoder sixel2png and to plain reference walks of
 * lines and circles. Detection runs in child processes whose terminal is a pseudo-terminal
 * answered by a bash script, so each test can set its environment and standard streams without
 * touching the others.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <kiv/image/png.h>
#include <kiv/terminal/kivsixel.h>
#include <kiv/test/process.h>

namespace kiv {
namespace {

constexpr TSixelColor White{255, 255, 255}, Red{255, 0, 0};

TEST(Sixel, EncodesExactly) {
  const auto encode = [](int width, int height, TSixelColor color, bool transparent = false) {
    TSixelBitmap bitmap(width, height);
    bitmap.Clear(color);
    bitmap.UseTransparent = transparent;
    return bitmap.ToSixel();
  };
  // A data character is 63 plus a bit for each of six rows, the top one lowest: '@' is 64, the top
  // pixel alone. Colours are in percent, hence 100 for 255.
  EXPECT_EQ(encode(1, 1, Red), "\033P0;1;0q\"1;1;1;1#0;2;100;0;0#0@\033\\");
  EXPECT_EQ(encode(10, 1, White), "\033P0;1;0q\"1;1;10;1#0;2;100;100;100#0!10@\033\\");
  // Seven rows make two bands: '~' is 63 + 63, six full rows, '-' starts the next band and '@' is
  // its one row. Three equal characters stay as they are, for \"!3~\" would be no shorter.
  EXPECT_EQ(encode(3, 7, Red), "\033P0;1;0q\"1;1;3;7#0;2;100;0;0#0~~~-#0@@@\033\\");
  // With every pixel transparent no data is written, only the step between the bands.
  EXPECT_EQ(encode(1, 7, {}, true), "\033P0;1;0q\"1;1;1;7#0;2;0;0;0-\033\\");
  EXPECT_EQ(encode(0, 5, Red), "");

  TSixelBitmap two(6, 2);
  two.HLine(4, 4, 0, Red);
  // Colour 0 leaves row 0 of column 4 open: 'A' is 63 + 2, the second row only. '$' goes back to
  // the left edge, and colour 1 skips four columns with '?' to fill the gap.
  EXPECT_THAT(two.ToSixel(), testing::EndsWith("#1;2;100;0;0#0!4BAB$#1!4?@\033\\"));
}

TEST(Sixel, AnotherDecoderSeesTheMappedColours) {
  // Bit 0 of the variant turns dithering on, bit 1 picks the fixed palette, so the four values
  // cover each pairing.
  for (const int variant : {0, 1, 2, 3}) {
    TSixelBitmap bitmap(97, 45);
    for (int i = 0; i < 97 * 45; ++i)
      bitmap.SetPixel(i % 97, i / 97, SixelColor(i % 97 * 2, i / 97 * 5, i / 20));
    bitmap.FillRect(10, 10, 30, 20, bitmap.TransparentColor = Red);
    bitmap.UseTransparent = true;
    bitmap.Dither = variant & 1;
    bitmap.PaletteMode = variant & 2 ? spmFixed : spmAdaptive;
    bitmap.SetMaxColors(200);
    // Builds the palette and the indices apart from ToSixel, to have something to hold the decoded
    // picture against.
    const TSixelPalette palette = variant & 2 ? BuildFixedPalette(200) : BuildAdaptivePalette(bitmap, 200);
    const TIndexArray indices = MapPixels(bitmap, palette);

    const test::TTempFolder folder;
    test::OutputOf(
        {"sixel2png", "-i", folder.Write("a.six", bitmap.ToSixel()), "-o", folder.PathOf("a.png")});
    TKivMemoryImage image;
    image.LoadFromFile(folder.PathOf("a.png"));
    ASSERT_EQ(image.Size(), (TKivImageSize{97, 45}));
    for (size_t i = 0; i < indices.size(); ++i) {
      const TKivColor seen = image.Pixels()[i];
      // A negative index marks a transparent pixel. The gradient cannot give Red by chance, as its
      // red part ends at 96 * 2 = 192.
      ASSERT_EQ(indices[i] < 0, bitmap.Pixels()[i] == Red);
      if (indices[i] < 0) {
        ASSERT_NE(seen, ColorFromBytes(255, 0, 0));
        continue;
      }
      // The image has 16 bits a channel. Sixel's percent steps are 2.55 apart in 255, so rounding
      // can shift a channel by more than 1.
      ASSERT_NEAR(seen.Red >> 8, palette[indices[i]].R, 2);
      ASSERT_NEAR(seen.Green >> 8, palette[indices[i]].G, 2);
      ASSERT_NEAR(seen.Blue >> 8, palette[indices[i]].B, 2);
    }
  }
}

TEST(Sixel, BuildsPalettesAndDithers) {
  EXPECT_EQ(BuildFixedPalette(1), (TSixelPalette{{}, White}));
  // The first 27 entries are three levels each of red, green and blue, with blue running fastest:
  // 5 is 0 * 9 + 1 * 3 + 2, so 0, 127, 255.
  EXPECT_EQ(BuildFixedPalette(30)[5], SixelColor(0, 127, 255));
  EXPECT_EQ(BuildFixedPalette(30)[29], SixelColor(191, 191, 191));

  TSixelBitmap bitmap(4, 2);
  bitmap.Clear({100, 100, 100});
  bitmap.Dither = true;
  // Grey 100 is 0.39 of white, and three white pixels of eight come to 0.375.
  EXPECT_EQ(MapPixels(bitmap, BuildFixedPalette(2)), (TIndexArray{0, 1, 0, 0, 0, 1, 0, 1}));
  for (int i = 0; i < 100; ++i) {
    TSixelBitmap dot(1, 1);
    dot.Clear(SixelColor(i * 37, i * 91, i * 53));
    // The products outgrow 255, so the colour is read back from the bitmap rather than reckoned
    // here.
    const auto [r, g, b] = dot.GetPixel(0, 0);
    EXPECT_EQ(MapPixels(dot, BuildFixedPalette(100))[0], NearestColor(BuildFixedPalette(100), r, g, b));
  }
  bitmap.SetPixel(0, 0, Red);
  EXPECT_EQ(BuildAdaptivePalette(bitmap, 256), (TSixelPalette{{100, 100, 100}, Red}));
}

TEST(Sixel, DrawsClippedShapes) {
  TSixelBitmap bitmap(5, 3);
  const auto take = [&] {
    std::string picture;
    for (const TSixelColor c : bitmap.Pixels()) picture += c == White ? '#' : '.';
    bitmap.Clear({});
    // The later bar goes in first, since an insertion at 5 would shift position 10.
    return picture.insert(10, "|").insert(5, "|");
  };
  bitmap.Line(0, 0, 8, 4, White);
  EXPECT_EQ(take(), "##...|..##.|....#");
  bitmap.Circle(2, 2, 2, White);
  EXPECT_EQ(take(), ".###.|#...#|#...#");
  // Differences between these corners do not fit in 32 bits, yet the half below the diagonal must
  // come out.
  bitmap.FillTriangle(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, White);
  EXPECT_EQ(take(), "#....|##...|###..");
  bitmap.FillCircle(0, 0, 1e300, White);
  EXPECT_EQ(take(), "#####|#####|#####");
  bitmap.FillCircle(NAN, 0, INFINITY, White);
  bitmap.FillCircle(0.5, 0.5, 0.4, {200, 200, 200});
  // The small circle covers 0.9 of the pixel, and 0.9 * 200 is 180 over black. Had the circle with
  // NAN left any white there, the blend would be brighter.
  EXPECT_EQ(bitmap.GetPixel(0, 0).R, 180);

  EXPECT_THAT([&] { bitmap.SetSize(-1, 5); }, testing::ThrowsMessage<ESixel>("Invalid bitmap size: -1x5"));
  // The product is 2 to the power of 32, which would wrap to 0 in 32 bits.
  EXPECT_THROW(bitmap.SetSize(65536, 65536), ESixel);
}

// The step-by-step walks, plotting every pixel of the shape, for comparison.
void WalkLine(TSixelBitmap& bitmap, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int error = dx - dy;
  for (int x = x1, y = y1;;) {
    bitmap.SetPixel(x, y, White);
    if (x == x2 && y == y2) return;
    // Doubled once, before either step, so that both tests see the same error and a diagonal move
    // can happen in one turn.
    const int doubled = 2 * error;
    if (doubled > -dy) error -= dy, x += x1 < x2 ? 1 : -1;
    if (doubled < dx) error += dx, y += y1 < y2 ? 1 : -1;
  }
}

void WalkCircle(TSixelBitmap& bitmap, int cx, int cy, int radius) {
  // Walks an eighth of the circle, from x = 0 to the diagonal, and mirrors each point. With a
  // negative radius the loop does not start.
  for (int x = 0, y = radius, decision = 1 - radius; x <= y; ++x) {
    for (const auto& [px, py] : {std::pair{x, y}, {y, x}}) {
      for (const int across : {-1, 1}) {
        for (const int down : {-1, 1}) bitmap.SetPixel(cx + across * px, cy + down * py, White);
      }
    }
    decision += decision < 0 ? 2 * x + 3 : 2 * (x - y--) + 5;
  }
}

TEST(Sixel, LinesAndCirclesPlotOnlyWhatTheBitmapShowsOfTheirWalk) {
  TSixelBitmap clipped(11, 7), walked(11, 7);
  // The fixed seed gives the same shapes on each run, so a failure can be repeated.
  std::minstd_rand random(29);
  const auto near = [&](int from, int to) { return std::uniform_int_distribution(from, to)(random); };
  for (int i = 0; i < 3000; ++i) {
    const int a = near(-25, 35), b = near(-25, 35), c = near(-25, 35), d = near(-25, 35), r = near(-2, 40);
    const auto same = [&] {
      const bool equal = std::ranges::equal(clipped.Pixels(), walked.Pixels());
      clipped.Clear({});
      walked.Clear({});
      return equal;
    };
    clipped.Line(a, b, c, d, White);
    WalkLine(walked, a, b, c, d);
    ASSERT_TRUE(same()) << "line " << a << "," << b << " " << c << "," << d;
    clipped.Circle(a, b, r, White);
    WalkCircle(walked, a, b, r);
    ASSERT_TRUE(same()) << "circle " << a << "," << b << " " << r;
  }

  TSixelBitmap large(100, 100);
  large.Line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, White);
  large.Line(INT32_MAX, 50, INT32_MIN, 50, Red);
  large.Circle(50, 50, INT32_MAX, Red);
  // The right edge lies at -1,000,000,000 + 1,000,000,070 = 70, in row 20.
  large.Circle(-1'000'000'000, 20, 1'000'000'070, Red);
  EXPECT_EQ(large.GetPixel(99, 99), White);
  EXPECT_EQ(large.GetPixel(7, 50), Red);
  EXPECT_EQ(large.GetPixel(70, 20), Red);
}

// Runs `check` in a process of its own, whose terminal is played by a bash script.
void OnScriptedTerminal(const std::string& script, bool (*check)()) {
  const auto run = [&] {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    const winsize size{24, 80};
    ioctl(terminal, TIOCSWINSZ, &size);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    unsetenv("TERM_PROGRAM");
    const std::string descriptor = std::to_string(master);
    const test::TProcess player({"bash", "-c", "exec <&" + descriptor + " >&" + descriptor + "; " + script});
    termios settings{};
    // Passes only if ICANON and ECHO are both set at the end, that is, if the terminal was left in
    // its usual mode after the check.
    return check() && tcgetattr(terminal, &settings) == 0 && (~settings.c_lflag & (ICANON | ECHO)) == 0;
  };
  // `run` is called only in the child that EXPECT_EXIT makes, so the changed descriptors and
  // variables end with it.
  EXPECT_EXIT(_exit(run() ? 0 : 1), testing::ExitedWithCode(0), "") << script;
}

TEST(SixelDetection, ReadsTheAnswers) {
  OnScriptedTerminal(
      R"(head -c 3 >&2; printf '\e[?62;4;22c'; head -c 40 >&2
                        printf '\e[?1;0;256S\e[?1;0;1024S\e[?2;0;900;700S\e[6;18;9t\e[4;480;800t\e[?62;4c')",
      [] {
        // Reports give height before width: 4;480;800 is 800 by 480 pixels and 6;18;9 a cell 9
        // wide and 18 high. The 80 by 24 comes from TIOCSWINSZ.
        const TSixelTerminalInfo expected{
            true, true, sdmDeviceAttributes, "62;4;22", 256, 1024, 900, 700, 80, 24, 800, 480, 9, 18, true};
        TSixelTerminalInfo info;
        return DetectSixel(info, 30'000) && info == expected && SixelRequestColors(info, 4000) == 1024;
      });
  OnScriptedTerminal(R"(head -c 3 >&2; printf '\e[?4;22c')", [] {
    TSixelTerminalInfo info;
    // The first number tells the kind of terminal, so a 4 in that place does not announce sixel.
    return !DetectSixel(info, 30'000) && info.Attributes == "4;22";
  });
}

TEST(SixelDetection, FallsBackOnTheEnvironmentWhenTheTerminalIsSilentOrFloods) {
  for (const char* script : {"true", "exec yes"}) {
    OnScriptedTerminal(script, [] {
      setenv("TERM_PROGRAM", "WezTerm", 1);
      TSixelTerminalInfo info;
      return DetectSixel(info, 100) && info.DetectMethod == sdmEnvironment && info.PixelWidth == 800 &&
             !info.CellSizeKnown;
    });
  }
}

}  // namespace
}  // namespace kiv
