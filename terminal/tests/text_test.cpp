/*
 * Checks the exact bytes of terminal sequences, the UTF-8 choice made from LANG, and the width of
 * text in cells. The width tests take their cases from the database files below
 * /usr/share/unicode, which must be installed. They change AmbiguousDisplayWidth and
 * StringDisplayWidthFunc, which the whole process shares, so each test sets its variable back at
 * its end.
 */
#include <gtest/gtest.h>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>
#include <kiv/terminal/cellwidth.h>
#include <kiv/terminal/consolelocale.h>
#include <kiv/terminal/kivansi.h>

namespace kiv {
namespace {

TEST(Ansi, BuildsSequences) {
  TAnsi text = "hello";
  // The colour cube starts at 16 and red counts 36 a step, so RGB(5, 0, 0) is 16 + 5 * 36 = 196.
  EXPECT_EQ(text.Bold().Fg(TAnsi::RGB(5, 0, 0)).ToString(), "\033[1;38;5;196mhello\033[0m");
  // Bold stays in text itself, while the colour is only in what Fg returned.
  EXPECT_EQ(text.SGRParams, "1");
  EXPECT_EQ(TAnsi("x").At(3, 10).Up(2).ToString(), "\033[3;10H\033[2A\033[mx\033[0m");
  // A control character left raw could end the sequence early, so each of its bytes becomes %XX,
  // while é passes unchanged.
  EXPECT_EQ(TAnsi::Hyperlink("a%20é\033\\\007\u009C\x9C", "t"),
            "\033]8;;a%20é%1B\\%07%C2%9C%9C\033\\t\033]8;;\033\\");
  EXPECT_EQ(TAnsi::Hyperlink("t", "é\033]8;;x\033\\\007\x9C"),
            "\033]8;;t\033\\é%1B]8;;x%1B\\%07%9C\033]8;;\033\\");

  testing::internal::CaptureStdout();
  text.EmitLn(true);
  text.Emit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\033[1mhello\033[0m\n\033[mhello\033[0m");
}

TEST(ConsoleLocale, ReadsLang) {
  for (const auto& [name, enabled] : {std::pair{"de_DE.utf8", true}, {"en_US.UTF-8", true}, {"C", false}}) {
    setenv("LANG", name, 1);
    // LANG changes between rounds, so an answer kept from the first call would fail at "C".
    EXPECT_EQ(UTF8Enabled(), enabled) << name;
  }
}

// The lines of a file of the Unicode Character Database, without comments.
std::vector<std::string> UnicodeData(const std::string& name) {
  const std::string file = ReadFile("/usr/share/unicode/" + name);
  std::vector<std::string> lines;
  for (const std::string_view line : SplitLines(file)) {
    if (const auto data = Trim(line.substr(0, line.find('#'))); !data.empty()) lines.emplace_back(data);
  }
  // Without enough lines the loops of the callers would pass having checked next to nothing.
  EXPECT_GT(lines.size(), 500u);
  return lines;
}

char32_t CodePoint(std::string_view hex) { return std::stoul(std::string(hex), nullptr, 16); }

TEST(CellWidth, FollowsEastAsianWidth) {
  AmbiguousDisplayWidth = 3;
  for (const std::string& line : UnicodeData("EastAsianWidth.txt")) {
    const auto fields = Split(line, ';');
    const std::string_view kind = Trim(fields[1]);
    // Takes both ends of a range: "3400..4DBF" gives 0x3400, where stoul stops at the dot, and
    // 0x4DBF.
    for (const char32_t c : {CodePoint(fields[0]), CodePoint(Split(fields[0], '.').back())}) {
      // A lone surrogate is stored directly as one code unit; other code points go through
      // AppendUtf16.
      std::u16string text(IsSurrogate(c) ? 1 : 0, static_cast<char16_t>(c));
      if (text.empty()) AppendUtf16(text, c);
      EXPECT_EQ(StringDisplayWidth(text), kind == "A" ? 3 : kind == "W" || kind == "F" ? 2 : 1) << line;
    }
  }
  AmbiguousDisplayWidth = 1;
}

TEST(CellWidth, CutsOnlyBetweenClusters) {
  for (const std::string& line : UnicodeData("auxiliary/GraphemeBreakTest.txt")) {
    std::u16string text;
    std::vector<size_t> breaks;
    for (const std::string_view token : Split(line, ' ')) {
      // Offsets count UTF-16 units: "÷ 0020 × 0308 ÷ 0020 ÷" gives 0, 2 and 3.
      if (token == "÷") breaks.push_back(text.size());
      if (IsAsciiHexDigit(token[0])) AppendUtf16(text, CodePoint(token));
    }
    std::vector<size_t> cuts;
    for (int64_t limit = 0, width = 0; limit <= StringDisplayWidth(text); ++limit) {
      const size_t cut = GraphemeDisplayWidth(text, limit, width);
      // A limit inside a wide cluster yields a smaller width and is no cut of its own.
      if (width == limit) cuts.push_back(cut);
    }
    EXPECT_EQ(cuts, breaks) << line;
  }
}

TEST(CellWidth, RestoresTheHookUnlessItWasReplaced) {
  EXPECT_EQ(StringDisplayWidthFunc, &GraphemeDisplayWidth);
  {
    // This hook ends while another function is set, and must leave that one in place.
    const TGraphemeWidthHook replaced;
    StringDisplayWidthFunc = CodeUnitDisplayWidth;
  }
  EXPECT_EQ(StringDisplayWidthFunc, &CodeUnitDisplayWidth);
  { const TGraphemeWidthHook restored; }
  EXPECT_EQ(StringDisplayWidthFunc, &CodeUnitDisplayWidth);
  StringDisplayWidthFunc = GraphemeDisplayWidth;
}

}  // namespace
}  // namespace kiv
