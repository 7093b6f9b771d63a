// Text in SVG fonts, whose metrics make every position exact.

#include <set>

#include <kiv/core/text.h>
#include <kivsvg/freetype.h>
#include <kivsvg/svgfont.h>

#include "rendering.h"

namespace kivsvg::test {
namespace {

// At size 10 a glyph advances by 10 and reaches from 8 above the baseline to 2 below. The glyphs are numbered
// a 1, b 2, f 3, i 4, fi 5, blank 6, A 7, the ideograph 8, star 9, and missing 10.
constexpr char Font[] = R"svg(
  <font horiz-adv-x='100'><font-face font-family='T' units-per-em='100'/>
    <missing-glyph horiz-adv-x='30'/>
    <glyph unicode='a' d='M0 0H100V100H0z'/><glyph unicode='b' glyph-name='bee'/><glyph unicode='f'/>
    <glyph unicode='i'/><glyph unicode='fi' horiz-adv-x='150'/><glyph unicode=' ' horiz-adv-x='50'/>
    <glyph unicode='A'/><glyph unicode='中' vert-adv-y='120'/><glyph id='star'/>
    <hkern u1='U+4?' g2='x, bee' k='20'/><hkern u1='A' u2='a,b' k='40'/><vkern u1='中' u2='U+4E00-9FFF' k='10'/>
  </font>
  <defs><path id='p' d='M0 0H20V20'/><g id='words'><text>a</text><text> b</text></g>
    <altGlyphDef id='alt'><altGlyphItem><glyphRef href='#star'/><glyphRef href='#none'/></altGlyphItem>
      <altGlyphItem><glyphRef href='#star'/><glyphRef href='#star'/></altGlyphItem></altGlyphDef></defs>)svg";

std::string WithFont(std::string_view content) {
  return kiv::Concat(Font, "<g font-family='T' font-size='10'>", content, "</g>");
}

TEST(Text, PlacesEachGlyphExactly) {
  const std::pair<const char*, const char*> cases[] = {
      {"<text x='1' y='2'>  a \n b? </text>", "1 1 2|6 11 2|2 16 2|10 26 2"},
      {"<text xml:space='preserve'> a\n</text>", "6 0 0|1 5 0|6 15 0"},
      {"<text>fia</text>", "5 0 0|1 15 0"},
      {"<text dx='0 1'>fi<tspan>f</tspan>i</text>", "3 0 0|4 11 0|3 21 0|4 31 0"},
      {"<text>AbAa<tspan>A</tspan>b</text>", "7 0 0|2 8 0|7 18 0|1 24 0|7 34 0|2 42 0"},
      {"<text x='0 5 7 9 11'>ab<tspan x='10 20'>ab</tspan>a</text>", "1 0 0|2 5 0|1 10 0|2 20 0|1 11 0"},
      {"<text rotate='10 20'>a <tspan x='50'>b</tspan></text>", "1 0 0 10|6 10 0 20|2 50 0 20"},
      {"<text letter-spacing='2' word-spacing='3'>a b</text>", "1 0 0|6 12 0|2 22 0"},
      // A kerning length stands in for the font's pairs.
      {"<text>Aa<tspan kerning='0'>Aa</tspan><tspan kerning='.2em'>a</tspan></text>",
       "7 0 0|1 6 0|7 16 0|1 26 0|1 38 0"},
      // A pair kerns across spans that ask for the same font, and not across others.
      {"<text>A<tspan>a</tspan>A<tspan font-weight='bold'>a</tspan></text>", "7 0 0|1 6 0|7 16 0|1 26 0"},
      {"<text x='100' text-anchor='middle'>ab<tspan x='50' text-anchor='end'>a</tspan></text>",
       "1 90 0|2 100 0|1 40 0"},
      // The spacing after the last letter does not move an anchored chunk.
      {"<text x='100' text-anchor='end' letter-spacing='5'>ab</text>", "1 75 0|2 90 0"},
      {"<text textLength='50'>aba</text>", "1 0 0|2 20 0|1 40 0"},
      // A span's own length moves what follows it.
      {"<text>a<tspan textLength='30'>ab</tspan>a</text>", "1 0 0|1 10 0|2 30 0|1 40 0"},
      {"<text><tspan textLength='40' lengthAdjust='spacingAndGlyphs'>ab</tspan>a</text>",
       "1 0 0 stretch 2|2 20 0 stretch 2|1 40 0"},
      {"<text x='10' textLength='50' lengthAdjust='spacingAndGlyphs'>ab</text>",
       "1 10 0 stretch 2.5|2 35 0 stretch 2.5"},
      {"<text dy='-1'><textPath href='#p' startOffset='25%'>abab</textPath></text>",
       "1 10 -1|2 21 0 90|1 21 10 90"},
      // The middle of the glyph goes onto the path, not that of the spacing after it.
      {"<text letter-spacing='40'><textPath href='#p'>a</textPath></text>", "1 0 0"},
      {"<text><textPath href='#none'>a</textPath>b</text>", "2 0 0"},
      {"<text>a <textPath href='#none'> b </textPath> a</text>", "1 0 0|6 10 0|6 15 0|1 20 0"},
      {"<text>a<textPath href='#none'> b </textPath>a</text>", "1 0 0|1 10 0"},
      {"<text xml:space='preserve'>a <tspan xml:space='default'> a</tspan></text>", "1 0 0|6 10 0|1 15 0"},
      {"<text font-size='150%'>a<tspan>a<tspan font-size='50%'>a<tspan "
       "font-size='2em'>a</tspan></tspan></tspan>a</text>",
       "1 0 0|1 15 0|1 30 0|1 37.5 0|1 52.5 0"},
      {"<text font-size='2em'>ab</text>", "1 0 0|2 20 0"},
      {"<text font-variant='small-caps'>aAa</text>", "7 0 0|7 8 0|7 18 0"},
      {"<text dominant-baseline='hanging'>a<tspan baseline-shift='super'>b</tspan></text>",
       "1 0 6.4|2 10 1.4"},
      {"<text writing-mode='tb' x='20'>a中中</text>", "1 17 0 90|8 15 18|8 15 29"},
      {"<text><tref href='#words'/><tspan display='none'>a</tspan></text>", "1 0 0|6 10 0|2 15 0"},
      {"<text><altGlyph href='#alt'>a</altGlyph><altGlyph href='#none'>b</altGlyph></text>",
       "9 0 0|9 10 0|2 20 0"},
      {"<text font-family='Other'>a</text><text> </text>", ""},
      {"<text><tspan systemLanguage='fr'>a</tspan><tspan systemLanguage='en'>b</tspan></text>", "2 0 0"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(LinesOf(Trace(Svg(9, 9, WithFont(text))), "glyph "), expected) << text;
}

TEST(Text, DecoratesWithoutThePrecedingBlank) {
  const std::string trace = Trace(Svg(
      9, 9, WithFont("<text y='20'>a <tspan text-decoration='line-through underline'>ab</tspan></text>")));
  EXPECT_EQ(LinesOf(trace, "moveto "), "15 20.405|15 17.275");
  EXPECT_EQ(LinesOf(trace, "lineto 35 "), "20.405|20.855|17.275|17.725");
}

// A glyph moved across the line by a position list, or turned by rotate, has a bar of its own.
TEST(Text, DecoratesEachGlyphWhereItStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"<text x='0' y='20 30' text-decoration='underline'>ab</text>", "0 20.405|10 30.405"},
      {"<text x='0 20' y='20' text-decoration='underline'>ab</text>", "0 20.405"},
      // A superscript keeps to the bar of the line.
      {"<text y='20' text-decoration='underline'>a<tspan baseline-shift='super'>b</tspan></text>",
       "0 20.405"},
      {"<text y='20' rotate='90' text-decoration='underline'>ab</text>", "-0.405 20|9.595 20"},
      // Text that follows a path in part, there turning a corner, is not decorated.
      {"<text y='20' text-decoration='underline'>a<textPath href='#p'>aba</textPath>b</text>", ""},
  };
  for (const auto& [text, starts] : cases)
    EXPECT_EQ(LinesOf(Trace(Svg(40, 40, WithFont(text))), "moveto "), starts) << text;
}

TEST(Text, PaintsDecorationsWithAPattern) {
  const std::string image = Letters(Draw(Svg(4, 6, WithFont(R"svg(
      <pattern id='t' width='4' height='6' patternUnits='userSpaceOnUse'><rect width='4' height='6' fill='red'/>
      </pattern><text y='2' font-size='40' fill='url(#t)' text-decoration='underline'>b</text>)svg"))));
  const std::vector<std::string_view> rows = kiv::Split(image, '/');
  ASSERT_EQ(rows.size(), 6) << image;
  EXPECT_EQ(rows[4], "RRRR") << image;
}

TEST(Text, DecoratesForWholeKeywordsOnly) {
  const std::pair<const char*, int> cases[] = {
      {"underline", 1}, {"Underline  OVERLINE", 2}, {"underlineoverline", 0}, {"nounderline blink", 0}};
  for (const auto& [value, bars] : cases) {
    const std::string trace =
        Trace(Svg(9, 9, WithFont(kiv::Format("<text y='20' text-decoration='%s'>ab</text>", value))));
    const std::string starts = LinesOf(trace, "moveto ");
    EXPECT_EQ(starts.empty() ? 0 : 1 + std::ranges::count(starts, '|'), bars) << value;
  }
}

TEST(Text, IsMeasuredClipsAndTakesPatternsThatHoldText) {
  const std::pair<const char*, const char*> cases[] = {
      {"<mask id='m' y='-1' height='3'><rect width='4' height='1' fill='white'/></mask><text x='2' y='1' "
       "mask='url(#m)'>a</text>",
       "..K."},
      {"<clipPath id='c'><text x='1 3' y='1'>aa</text></clipPath><rect width='4' height='1' "
       "clip-path='url(#c)'/>",
       ".K.K"},
      // Glyphs that overlap cut nothing out of each other, whatever the clip rule.
      {"<clipPath id='c' clip-rule='evenodd'><text x='1 1 3' y='1'>aaa</text></clipPath>"
       "<rect width='4' height='1' clip-path='url(#c)'/>",
       ".K.K"},
      {"<pattern id='t' width='1' height='1'><text y='1' fill='red'>a</text></pattern>"
       "<text y='1' fill='url(#t)'>a<tspan x='2'>a</tspan><tspan fill='blue'>a</tspan></text>",
       "R.RB"},
  };
  for (const auto& [content, expected] : cases) {
    EXPECT_EQ(Letters(Draw(Svg(4, 1, WithFont(kiv::Concat("<g font-size='1'>", content, "</g>"))))), expected)
        << content;
  }
}

TEST(Text, InTheFontOfAFontFaceRuleLooksAsInAnotherRenderer) {
  constexpr char Page[] =
      R"svg(<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'><style>%s</style>
      <text y='45' font-size='50' font-family='%s'>g</text><text x='50' y='45' font-size='50'
      font-family='%s'>@</text></svg>)svg";
  TSVGFreeTypeProvider fonts;
  TSVGFileFontResolver files;
  files.ReadableFolder = "/";  // The rule names a font of the system.
  TSVGRenderer renderer;
  renderer.Fonts = &fonts;
  renderer.FontFiles = &files;
  const std::string rule =
      kiv::Format("@font-face {font-family: F; src: url(none.ttf), url(%s)}", FileOf("DejaVuSerif.ttf"));
  TSVGSoftBackend backend;
  renderer.Render(*ReadSVGString(kiv::Format(Page, rule, "F", "F")), backend);
  EXPECT_LT(
      MeanDifference(backend.Target(), DrawnByPeer(kiv::Format(Page, "", "DejaVu Serif", "DejaVu Serif"))),
      2);
  EXPECT_EQ(renderer.LoadedFontFaces(), 1);
}

TEST(Text, KernsWithTheGposTableAsAnotherRenderer) {
  constexpr char Page[] = R"svg(<svg xmlns='http://www.w3.org/2000/svg' width='400' height='100'>
      <text x='10' y='70' font-family='Carlito' font-size='60'>AVAWATo.</text></svg>)svg";
  const auto drawn = [&](bool kerning) {
    TSVGFreeTypeProvider fonts;
    fonts.AddFontFile(FileOf("Carlito-Regular.ttf"));  // It has no `kern` table.
    fonts.Kerning = kerning;
    TSVGRenderer renderer;
    renderer.Fonts = &fonts;
    return Draw(Page, std::move(renderer));
  };
  const kiv::TKivCustomImage peer = DrawnByPeer(Page);
  EXPECT_LT(MeanDifference(drawn(true), peer), 2);
  EXPECT_GT(MeanDifference(drawn(false), peer), 2);
}

// The glyph number of each glyph in the trace, with its x or its y rounded, in the order of drawing.
std::vector<std::pair<uint32_t, long>> TracedGlyphs(std::string_view svg, const char* file,
                                                    size_t coordinate) {
  TSVGFreeTypeProvider fonts;
  fonts.AddFontFile(FileOf(file));
  TSVGRenderer renderer;
  renderer.Fonts = &fonts;
  std::vector<std::pair<uint32_t, long>> glyphs;
  const std::string lines = LinesOf(Trace(svg, std::move(renderer)), "glyph ");
  for (const std::string_view line : kiv::Split(lines, '|')) {
    const std::vector<std::string_view> words = kiv::Split(line, ' ');
    if (words.size() <= coordinate) continue;
    glyphs.emplace_back(std::stoul(std::string(words[0])),
                        std::lround(std::stod(std::string(words[coordinate]))));
  }
  return glyphs;
}

// The glyphs from left to right, each with its x.
std::vector<std::pair<uint32_t, long>> GlyphsOf(std::string_view svg, const char* file) {
  std::vector<std::pair<uint32_t, long>> glyphs = TracedGlyphs(svg, file, 1);
  std::ranges::stable_sort(glyphs, {}, &std::pair<uint32_t, long>::second);
  return glyphs;
}

TEST(Text, ReordersRightToLeftCharactersInEachChunk) {
  TSVGFreeTypeProvider fonts;
  ASSERT_TRUE(fonts.AddFontFile(FileOf("DejaVuSans.ttf")));
  const ISVGFont& font = *fonts.ResolveFont({"", 20});
  const auto numbers = [&](std::u32string_view text) {
    std::vector<uint32_t> glyphs;
    for (const char32_t c : text) glyphs.push_back(font.GetGlyphIndex(c));
    return glyphs;
  };
  const std::pair<const char*, std::u32string_view> cases[] = {
      {"<text x='10' y='50'>a \u05D0\u05D1\u05D2 b</text>", U"a \u05D2\u05D1\u05D0 b"},
      // Brackets at a right-to-left level are mirrored.
      {"<text x='10' y='50'>a <tspan fill='red'>\u05D0</tspan> (1) b</text>", U"a (1) \u05D0 b"},
      // A ligature that ends a right-to-left chunk takes its place.
      {"<text x='10' y='50'>\u0644\u0627</text>", U"\uFEFB"},
      // Each absolute position opens a chunk of its own, and the number stays left to right.
      {"<text x='10' y='50'>\u05D0\u05D1<tspan y='60'>\u05D2 12</tspan></text>", U"\u05D1\u05D012 \u05D2"},
  };
  for (const auto& [text, expected] : cases) {
    const auto glyphs = GlyphsOf(Svg(200, 100, text), "DejaVuSans.ttf");
    std::vector<uint32_t> order;
    for (const auto& glyph : glyphs) order.push_back(glyph.first);
    EXPECT_EQ(order, numbers(expected)) << text;
    EXPECT_EQ(glyphs.empty() ? 0 : glyphs.front().second, 10) << text;
  }
  // Lying sideways in vertical text, they read from the bottom up, each in a place of its own.
  std::vector<std::pair<uint32_t, long>> glyphs = TracedGlyphs(
      Svg(100, 200, "<text x='50' y='20' writing-mode='tb'>\u05D0\u05D1\u05D2</text>"), "DejaVuSans.ttf", 2);
  std::ranges::stable_sort(glyphs, {}, &std::pair<uint32_t, long>::second);
  ASSERT_EQ(glyphs.size(), 3);
  EXPECT_EQ(std::vector({glyphs[0].first, glyphs[1].first, glyphs[2].first}), numbers(U"\u05D2\u05D1\u05D0"));
  EXPECT_EQ(glyphs[0].second, 20);
  EXPECT_LT(glyphs[0].second, glyphs[1].second);
  EXPECT_LT(glyphs[1].second, glyphs[2].second);
}

TEST(Text, ShapesArabicAcrossSpansOfOneFont) {
  TSVGFreeTypeProvider fonts;
  ASSERT_TRUE(fonts.AddFontFile(FileOf("DejaVuSans.ttf")));
  const uint32_t isolated = fonts.ResolveFont({"", 20})->GetGlyphIndex(U'\u0628');
  // Three letters beh take their final, medial and initial forms, whatever the span, and in vertical text
  // too, where they lie sideways.
  const char* const texts[] = {
      "<text x='10' y='50'>\u0628\u0628<tspan fill='red'>\u0628</tspan></text>",
      "<text x='10' y='10' writing-mode='tb'>\u0628\u0628<tspan fill='red'>\u0628</tspan></text>",
  };
  for (const char* const text : texts) {
    const auto glyphs = GlyphsOf(Svg(200, 100, text), "DejaVuSans.ttf");
    ASSERT_EQ(glyphs.size(), 3) << text;
    std::set<uint32_t> forms;
    for (const auto& glyph : glyphs) forms.insert(glyph.first);
    EXPECT_EQ(forms.size(), 3) << text;
    EXPECT_FALSE(forms.contains(isolated)) << text;
  }
  EXPECT_EQ(GlyphsOf(Svg(200, 100, texts[0]), "DejaVuSans.ttf")[0].second, 10);
}

TEST(Text, SetsCombiningMarksOnTheirBase) {
  TSVGFreeTypeProvider fonts;
  ASSERT_TRUE(fonts.AddFontFile(FileOf("DejaVuSans.ttf")));
  const ISVGFont& font = *fonts.ResolveFont({"", 20});
  // The mark takes no rotate value of its own and no room: e and its acute become the font's é.
  const auto glyphs =
      GlyphsOf(Svg(200, 100, "<text x='10' y='50' rotate='0 90'>e\u0301x</text>"), "DejaVuSans.ttf");
  ASSERT_EQ(glyphs.size(), 2);
  EXPECT_EQ(glyphs[0], std::make_pair(font.GetGlyphIndex(U'\u00E9'), 10L));
  EXPECT_EQ(glyphs[1].first, font.GetGlyphIndex(U'x'));
}

TEST(SVGFonts, ChooseByFamilySlantAndWeight) {
  const auto fontsOf = [](std::initializer_list<const char*> descriptors, int& number) {
    std::string fonts;
    for (const char* text : descriptors) {
      fonts +=
          kiv::Format("<font><font-face units-per-em='%d' %s/><glyph unicode='a'/></font>", ++number, text);
    }
    return ReadSVGString(Svg(1, 1, fonts));
  };
  int number = 0;
  TSVGDocumentFontProvider fallback;
  TSVGDocumentFontProvider provider(&fallback);
  provider.AddDocument(
      *fontsOf({"font-family='A'", "font-family='a'", "font-family='A' font-weight='bold 100'",
                "font-family='A' font-style='oblique'", "font-family='B' font-style='italic'"},
               number));
  fallback.AddDocument(*fontsOf({"font-family='System'"}, number));

  const std::pair<TSVGFontRequest, int> cases[] = {
      {{"'a'", 1}, 1},       {{"None, A", 1, 600}, 3}, {{"A", 1, 700, fnItalic}, 4},
      {{"System, A", 1}, 6}, {{"B, System", 1}, 6},    {{"B", 1}, 5},
      {{"None", 1}, 0}};
  for (const auto& [request, expected] : cases) {
    const ISVGFont* const font = provider.ResolveFont(request);
    EXPECT_EQ(font ? font->GetUnitsPerEm() : 0, expected) << request.ToString();
  }
}

TEST(SVGFonts, KerningOfAllGlyphsWithAllTakesNoRoom) {
  std::string font = "<font>";
  for (int i = 0; i < 20000; ++i) font += kiv::Format("<glyph unicode='&#%d;'/>", 0x4E00 + i);
  const auto document = ReadSVGString(font + "<hkern u1='U+0-FFFF' u2='U+?000-FFFF' k='7'/></font>");
  EXPECT_EQ(TSVGFontFace(*document->Root()).Kerning(20000, 1), 7);
}

}  // namespace
}  // namespace kivsvg::test
