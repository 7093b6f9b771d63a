// System fonts, tried on the DejaVu family.

#include <unistd.h>

#include <set>

#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/test/tempfolder.h>
#include <kivsvg/fonts/provider.h>
#include <kivsvg/fonts/unix.h>
#include <kivsvg/freetype.h>

#include "pictures.h"

namespace kivsvg::test {
namespace {

// The links are created out of order, and the entries are expected sorted by file name, in which a
// hyphen comes before a dot and a dot before a letter: Bold, ExtraLight, Sans, Condensed, Mono,
// Serif.
TEST(FreeType, ScansInOrderThroughCyclesAndMatches) {
  const kiv::test::TTempFolder folder;
  folder.Write("sub/broken.ttf", "no font");
  for (const char* name : {"DejaVuSerif.ttf", "DejaVuSansMono-BoldOblique.ttf", "DejaVuSansCondensed.ttf",
                           "DejaVuSans.ttf", "DejaVuSans-ExtraLight.ttf", "DejaVuSans-Bold.ttf"}) {
    ASSERT_EQ(symlink(FileOf(name).c_str(), folder.PathOf(name).c_str()), 0);
  }
  // Leads from sub back to the folder that holds it. A scan that kept following it would find the
  // same fonts again or not end, so the count of 6 checks this as well as the skipping of the
  // broken file.
  ASSERT_EQ(symlink("..", folder.PathOf("sub/loop").c_str()), 0);

  TSVGFreeTypeProvider fonts;
  EXPECT_FALSE(fonts.ResolveFont({"serif", 10}));
  ASSERT_EQ(fonts.AddFontPath(folder.Path()), 6);
  std::string entries;
  for (int i = 0; i < 6; ++i) {
    const TSVGFontEntry& entry = fonts.GetEntry(i);
    entries += kiv::Format("%d %s %s|", entry.Weight, SVGFontStyleNames[entry.Style],
                           SVGFontStretchName(entry.Stretch));
  }
  EXPECT_EQ(entries,
            "700 normal normal|200 normal normal|400 normal normal|400 normal condensed|700 italic normal|"
            "400 normal normal|");
  EXPECT_THROW(fonts.GetEntry(6), ESVGFreeType);
  // Family names match in any case. No face has weight 600, and the bold one is preferred to the
  // regular one.
  EXPECT_EQ(fonts.IndexOfFamily("dejavu sans", 600, fnNormal, fsNormal), 0);
  // Width counts before weight: the condensed regular face wins over the bold one of normal width.
  EXPECT_EQ(fonts.IndexOfFamily("DejaVu Sans", 700, fnNormal, fsExtraCondensed), 3);

  fonts.SetGenericFamily(gfFantasy, "Mine");
  // Registers a file that is already present once more, under a family name of its own, which the
  // font then reports.
  ASSERT_TRUE(fonts.AddFontResource("Mine", 400, fnNormal, FileOf("DejaVuSerif.ttf")));
  // A missing family gives way to the next in the list. The single Mono face is bold oblique, yet
  // it is taken for a plain request. Georgia alone ends at the serif face, while an empty list
  // ends at the sans one.
  const std::pair<const char*, const char*> cases[] = {{"None, monospace", "DejaVu Sans Mono"},
                                                       {"Georgia, 'DejaVu Sans'", "DejaVu Sans"},
                                                       {"Georgia", "DejaVu Serif"},
                                                       {"cursive", "DejaVu Serif"},
                                                       {"fantasy", "Mine"},
                                                       {"", "DejaVu Sans"}};
  for (const auto& [families, expected] : cases)
    EXPECT_EQ(fonts.ResolveFont({families, 10})->GetFontName(), expected);
}

// Files added by folder are opened when a family that they may have is asked for: each choice must be the
// one made among all of them opened.
TEST(FreeType, ChoosesAmongWaitingFilesAsAmongOpenedOnes) {
  const TSVGFreeTypeProvider& system = *SVGPlatformFontProvider();
  TSVGFreeTypeProvider opened;
  // Generic names and None are added to the installed families, so that lookups which depend on
  // fallback are compared too.
  std::set<std::string> families = {"None", "serif", "sans-serif", "monospace", "cursive", "fantasy"};
  for (int i = 0; i < system.Count(); ++i) {
    // Opening the files in the order of the system provider gives them the same indices, without
    // which comparing indices would mean nothing.
    ASSERT_TRUE(opened.AddFontFile(system.GetEntry(i).FileName));
    families.insert(system.GetEntry(i).Family);
  }
  const auto chosen = [](TSVGFreeTypeProvider& fonts, const std::string& family, int weight,
                         TSVGFontStyle style) {
    const TSVGGenericFamily generic = SVGGenericFamilyOf(family);
    return generic != gfNone ? fonts.IndexOfGeneric(generic, weight, style, fsNormal)
                             : fonts.IndexOfFamily(family, weight, style, fsNormal);
  };
  for (const std::string& family : families) {
    // A fresh provider for each family, so that files opened for an earlier one cannot hide a file
    // that should have been opened now.
    TSVGFreeTypeProvider waiting;
    waiting.AddSystemFonts();
    for (const int weight : {100, 400, 700, 900}) {
      for (const TSVGFontStyle style : {fnNormal, fnItalic}) {
        EXPECT_EQ(chosen(waiting, family, weight, style), chosen(opened, family, weight, style))
            << family << " " << weight << " " << style;
      }
    }
    ASSERT_EQ(waiting.Count(), opened.Count());  // So that the indices are of the same files.
  }
}

TEST(FreeType, MakesFacesBoldAndObliqueAndKernsOnRequest) {
  TSVGFreeTypeProvider fonts;
  ASSERT_TRUE(fonts.AddFontFile(FileOf("DejaVuSans.ttf")));
  // These references own nothing, so the provider has to keep the fonts it has resolved. At size
  // 2048, the units per em of this face, the outlines come out in font units. With just the
  // regular file added, bold and oblique have to be made from it.
  const ISVGFont& plain = *fonts.ResolveFont({"", 2048});
  const ISVGFont& bold = *fonts.ResolveFont({"", 2048, 700});
  const ISVGFont& oblique = *fonts.ResolveFont({"", 2048, 400, fnOblique});
  const uint32_t stem = plain.GetGlyphIndex('I');
  const auto boxOf = [&](const ISVGFont& font) {
    TSVGPath path;
    font.GetGlyphOutline(stem, path);
    return path.ControlBounds();
  };
  // The stem is 403 - 201 = 202 wide and grows by a 24th of the size, about 85. The advance grows
  // by the same amount, so that bold letters do not run into each other.
  EXPECT_NEAR(boxOf(bold).Width(), 202 + 85, 1);
  EXPECT_EQ(boxOf(plain).ToString(), "[201 -1493 403 0]");
  // The slant moves a point sideways in proportion to its height above the baseline, so the top
  // right corner, 1493 up, moves furthest.
  EXPECT_DOUBLE_EQ(boxOf(oblique).Right, 403 + 1493 * 0.2126);
  EXPECT_DOUBLE_EQ(bold.GetGlyphAdvance(stem), plain.GetGlyphAdvance(stem) + 2048 / 24.0);

  const auto kerningOf = [](const ISVGFont& font) {
    return font.GetGlyphKerning(font.GetGlyphIndex('A'), font.GetGlyphIndex('V'));
  };
  // The setting applies to fonts resolved from now on. The plain font resolved earlier keeps a
  // kerning of 0, and an equal request must not be answered with it.
  fonts.Kerning = true;
  EXPECT_EQ(kerningOf(plain), 0);
  EXPECT_GT(kerningOf(*fonts.ResolveFont({"", 2048})), 100);
}

TEST(FreeType, AsksForCoverageOnceAndRegistersAFileOnce) {
  // Counts the questions and answers with one file for code points below 0x10000, and with an
  // empty name, meaning no font, above that. It is declared before the provider and so outlives
  // it.
  struct TCountingCoverage : ISVGFontCoverage {
    std::string CoverFor(char32_t codePoint, const TSVGFontRequest&) override {
      ++Calls;
      return codePoint < 0x10000 ? FileOf("DejaVuSans.ttf") : "";
    }
    int Calls = 0;
  } coverage;
  TSVGFreeTypeProvider fonts;
  fonts.Coverage = &coverage;
  fonts.AddFontFile(FileOf("DejaVuSerif.ttf"));
  EXPECT_EQ(fonts.ResolveCover('a', {"serif", 10})->GetFontName(), "DejaVu Serif");
  for (int round = 0; round < 2; ++round) {
    for (const char32_t hebrew : {U'א', U'ב'})
      EXPECT_EQ(fonts.ResolveCover(hebrew, {"serif", 10})->GetFontName(), "DejaVu Sans");
    EXPECT_FALSE(fonts.ResolveCover(0x10FFFD, {"serif", 10}));
  }
  // The letter a is in the serif font and needs no question. The two Hebrew letters and the
  // uncovered code point take one each, and the second round takes none, so a failed search has to
  // be remembered too.
  EXPECT_EQ(coverage.Calls, 3);
  // Both Hebrew letters led to the same file, which may be registered just once beside the serif.
  EXPECT_EQ(fonts.Count(), 2);
}

TEST(FontConfig, FindsAFileUnlessTheLibraryIsAbsent) {
  ASSERT_TRUE(SVGFontConfigAvailable());
  // Compares the bare file name, since the folder of the fonts differs between systems.
  EXPECT_EQ(kiv::ExtractFileName(
                TSVGFontConfigCoverage().CoverFor(U'א', {"'DejaVu Sans', serif", 10, 700, fnOblique})),
            "DejaVuSans-BoldOblique.ttf");
  // A library that cannot be loaded leaves an inactive object that answers with an empty name and
  // does not throw.
  TSVGFontConfigCoverage absent("libabsent.so.1");
  EXPECT_FALSE(absent.Active());
  EXPECT_EQ(absent.CoverFor('a', {}), "");
}

}  // namespace
}  // namespace kivsvg::test
