/*
 * Draws on a small page and checks the result in one of two ways: by the operator text that the
 * page has gathered, or by saving the document and reading it back with qpdf and the Poppler
 * tools. Each test gets a fresh document with one page of 100 by 20 points. Rasters have one pixel
 * per point, so drawing coordinates along x are pixel columns. The font tests need the named font
 * files to be installed.
 */
#include <gmock/gmock.h>

#include <cmath>

#include <kiv/core/files.h>
#include <kiv/core/unicode.h>
#include <kiv/test/pdf.h>

namespace kiv {
namespace {

using test::TSavedPDF;
using testing::ContainsRegex;
using testing::HasSubstr;

constexpr TPDFColor Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// The raster has 16 bits per channel and `expected` has 8, so only the high bytes are compared,
// with room for 6 levels of rounding. The mask in `near` removes the higher channels that the
// shifts leave in `expected`.
MATCHER_P(IsNear, expected, "") {
  const auto near = [](uint16_t channel, int level) { return std::abs((channel >> 8) - (level & 255)) <= 6; };
  *result_listener << (arg.Red >> 8) << " " << (arg.Green >> 8) << " " << (arg.Blue >> 8);
  return near(arg.Red, expected >> 16) && near(arg.Green, expected >> 8) && near(arg.Blue, expected);
}

// The box is as high as the fixture's page, so any row of pixels can be sampled.
void FillBox(TPDFContent& content, double left, double right) {
  content.MoveTo(left, 0);
  content.LineTo(right, 0);
  content.LineTo(right, 20);
  content.LineTo(left, 20);
  content.FillPath();
}

class PDFDocument : public testing::Test {
 protected:
  PDFDocument() { Page.SetPaper({100, 20}); }

  TPDFForm& AddForm() { return Document.AddForm({.Top = 20, .Right = 100}); }

  // Saves the document anew at each call, so a test may change an option and sample again. Row 10
  // is the middle of the 20 point page.
  void ExpectAlongTheMiddle(std::initializer_list<std::pair<int, TPDFColor>> samples) {
    const TKivMemoryImage raster = TSavedPDF(Document).Raster();
    for (const auto& [x, color] : samples) EXPECT_THAT(raster.GetColor(x, 10), IsNear(color)) << "at " << x;
  }

  // Must be declared before Page, whose initializer adds a page to it.
  TPDFDocument Document;
  TPDFPage& Page = Document.AddPage();
};

TEST_F(PDFDocument, NumbersHaveNoExponentAndKeepSinglePrecision) {
  // In turn: a small number without exponent, negative zero, single precision rounding, NaN as 0,
  // a number past the 32-bit integers, and a plain fraction.
  Page.ConcatMatrix({1e-7, -0.0, 1 / 3.0, NAN, 1e10, 12.5});
  EXPECT_EQ(Page.Operators(), "0.0000001 0 0.33333334 0 10000000000.0 12.5 cm\n");
  // Both values lie outside the range of a float; the saved file must still pass the check by
  // qpdf.
  Page.MoveTo(INFINITY, -1e300);
  EXPECT_NO_THROW(TSavedPDF{Document});
}

TEST_F(PDFDocument, PositionsFollowUnitAndOriginAndAPixelIsAPoint) {
  Page.SetUnitOfMeasure(uomPixels);
  Page.MoveTo(3, 4);
  // Only later positions are affected: y = 4 then becomes 20 - 4 = 16. A pica is 12 points, so (1,
  // 1) becomes (12, 20 - 12).
  Document.Options.Include(poPageOriginAtTop);
  Page.LineTo(3, 4);
  Page.SetUnitOfMeasure(uomPicas);
  Page.LineTo(1, 1);
  EXPECT_EQ(Page.Operators(), "3 4 m\n3 16 l\n12 8 l\n");
}

// Dashes that are all zero give a solid line. A single dash of 3 repeats every 6, 3 on and 3 off,
// so phase -1 becomes 5.
TEST_F(PDFDocument, DashesAreAlwaysValid) {
  Page.SetDashPattern(std::array{0.0f, 0.0f}, 1);
  Page.SetDashPattern(std::array{3.0f}, -1);
  EXPECT_EQ(Page.Operators(), "[] 0 d\n[3] 5 d\n");
}

// Stop t lies at x = 10 + 80t. The two stops at 0 make a hard edge from green to red at 10. The
// stop at 0.2 comes after one at 0.5 and counts as 0.5, so red turns to blue at 50. Blue then
// fades to black at 82, and halfway, at 66, it is 0x00007F.
TEST_F(PDFDocument, ShadingsPadTheirEndsAndKeepHardEdges) {
  Page.PaintShading(
      Document.AddShading({.Start = {10, 0},
                           .End = {90, 0},
                           .Stops = {{0, Green}, {0, Red}, {0.5, Red}, {0.2, Blue}, {0.9, 0}}}));
  ExpectAlongTheMiddle({{5, Green}, {15, Red}, {47, Red}, {66, 0x00007F}, {85, 0}, {95, 0}});
}

// The matrix turns the unit circle into one of radius 40 around (50, 10). Red reaches 20 points
// from the center and blue 40; x = 5 is 45 away and stays white, as the end is not extended.
TEST_F(PDFDocument, APatternPaintsThroughItsMatrix) {
  const int shading = Document.AddShading(
      {.Kind = pskRadial, .EndRadius = 1, .Stops = {{0.5, Red}, {0.5, Blue}}, .ExtendEnd = false});
  Page.SetPatternFill(Document.AddShadingPattern(shading, {40, 0, 0, 40, 50, 10}));
  FillBox(Page, 0, 100);
  ExpectAlongTheMiddle({{5, White}, {20, Blue}, {50, Red}, {80, Blue}});
}

// Inside the form, blue replaces red where they overlap, and only then is the whole made half
// transparent. Blending each box by itself would give about 0x8040BF at 50.
TEST_F(PDFDocument, AFormIsBlendedAsOneGroup) {
  TPDFForm& form = AddForm();
  form.SetFillColor(Red);
  FillBox(form, 0, 60);
  form.SetFillColor(Blue);
  FillBox(form, 40, 100);
  Page.SetGraphicsState(Document.AddGraphicsState({.FillAlpha = 0.5}));
  Page.DrawForm(form.Number());
  ExpectAlongTheMiddle({{20, 0xFF8080}, {50, 0x8080FF}});
}

// The mask covers 10 to 40, black up to 25 and white beyond. By alpha its color does not matter,
// so red fills all of it; by luminosity only the white part lets blue through, on top of the red.
TEST_F(PDFDocument, SoftMasksTakeAlphaOrLuminosity) {
  TPDFForm& mask = AddForm();
  const int shading =
      Document.AddShading({.End = {50, 0}, .Stops = {{0.5, 0}, {0.5, White}}, .IsMask = true});
  mask.SetPatternFill(Document.AddShadingPattern(shading, {}));
  FillBox(mask, 10, 40);
  for (const TPDFSoftMask kind : {psmAlpha, psmLuminosity}) {
    const TPDFGraphicsScope scope(Page);
    Page.SetGraphicsState(Document.AddGraphicsState({.SoftMask = kind, .SoftMaskForm = mask.Number()}));
    Page.SetFillColor(kind == psmAlpha ? Red : Blue);
    FillBox(Page, 0, 100);
  }
  ExpectAlongTheMiddle({{5, White}, {15, Red}, {35, Blue}, {70, White}});
}

TEST_F(PDFDocument, AnImageShowsThroughItsMaskWhileTransparencyIsOn) {
  Page.DrawImage(0, 0, 100, 20, Document.AddRawImage(2, 1, TBytes{255, 0, 0, 0, 0, 255}, TBytes{255, 0}));
  ExpectAlongTheMiddle({{10, Red}, {90, White}});
  // The image is drawn already, so this shows that the option takes effect on saving. The masked
  // right pixel then appears in its own blue.
  Document.Options.Exclude(poUseImageTransparency);
  ExpectAlongTheMiddle({{10, Red}, {90, Blue}});
}

TEST_F(PDFDocument, TextCanBeReadBackInEveryKindOfFont) {
  const auto embed = [&](const char* path, const char* name) {
    return Document.AddFont(std::make_shared<TKivFontCacheItem>(path), name);
  };
  std::string alphabet;  // More than one block of the map to Unicode.
  for (char32_t c = 0x100; c < 0x170; ++c) AppendUtf8(alphabet, c);
  const std::pair<int, std::string> lines[] = {
      {Document.AddFont("Times-Bold"), "a) \\ (é€Ω"},
      {embed("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Deja Vu"), "Ωж😀" + alphabet},
      {embed("/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", "Century"), "Grüße"},
  };
  Page.SetPaper({1000, 100});
  for (const auto& [font, text] : lines) {
    Page.SetFont(font, 10);
    // Fonts numbered 0, 1 and 2 put their lines at heights 80, 50 and 20.
    Page.WriteText(5, 80 - 30 * font, text);
  }
  const TSavedPDF saved(Document);
  // The standard font is not embedded and has no Ω in its encoding, so a question mark takes its
  // place.
  EXPECT_THAT(saved.Text(),
              testing::AllOf(HasSubstr("a) \\ (é€?"), HasSubstr(lines[1].second), HasSubstr("Grüße")));
  // Six capitals and a plus sign mark a subset. The last three columns of pdffonts say whether the
  // font is embedded, is a subset and has a map to Unicode.
  EXPECT_THAT(saved.Fonts(), ContainsRegex("[A-Z]{6}\\+Deja Vu +CID TrueType +Identity-H +yes yes +yes"));
  EXPECT_THAT(saved.Fonts(),
              ContainsRegex("[A-Z]{6}\\+Century +CID Type 0C \\(OT\\) +Identity-H +yes yes +yes"));
  EXPECT_NO_THROW(saved.Raster());
}

// The glyphs of a CID-keyed font are found by character id; a subset that loses them draws nothing.
TEST_F(PDFDocument, ACIDKeyedFontIsSubsetAndDrawsEachGlyph) {
  Page.SetPaper({100, 40});
  Page.SetFont(Document.AddFont(std::make_shared<TKivFontCacheItem>(
                                    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
                                "Noto"),
               30);
  Page.WriteText(5, 10, "汉字漢");
  const TSavedPDF saved(Document);
  EXPECT_THAT(saved.Text(), HasSubstr("汉字漢"));
  EXPECT_THAT(saved.Fonts(), ContainsRegex("[A-Z]{6}\\+Noto +CID Type 0C +Identity-H +yes yes +yes"));
  const TKivMemoryImage raster = saved.Raster();
  // Each character is 30 points wide at this size, so the cells begin at 5, 35 and 65. Counting
  // dark pixels per cell shows which glyph is lost.
  for (int glyph = 0; glyph < 3; ++glyph) {
    int dark = 0;
    for (int x = 5 + 30 * glyph; x < 35 + 30 * glyph; ++x) {
      for (int y = 0; y < 40; ++y) dark += raster.GetColor(x, y).Green < 0x8000 ? 1 : 0;
    }
    EXPECT_GT(dark, 50) << glyph;
  }
  TStringStream bytes;
  Document.SaveToStream(bytes);
  EXPECT_LT(bytes.Text().size(), 20'000u);  // The whole font takes 16 MB.
}

// Canvases ask for their fonts by file name; the file is read again only once it has changed.
TEST_F(PDFDocument, ReadsEachFontFileOnceWhileItStaysTheSame) {
  const test::TTempFolder folder;
  const std::string fonts = "/usr/share/fonts/truetype/dejavu/";
  const std::string name = folder.Write("a.ttf", ReadFile(fonts + "DejaVuSans.ttf"));
  const auto first = Document.FontFile(name);
  EXPECT_EQ(Document.FontFile(name), first);
  // Same path, new content: the next request must give another object, while `first` keeps the old
  // font usable.
  folder.Write("a.ttf", ReadFile(fonts + "DejaVuSansMono.ttf"));
  const auto second = Document.FontFile(name);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->FileContent(), ReadFile(fonts + "DejaVuSansMono.ttf"));
  // The name alone does not identify a font; different files under one name get separate numbers.
  EXPECT_NE(Document.AddFont(second, "a"), Document.AddFont(first, "a"));
  EXPECT_THROW(Document.FontFile(folder.PathOf("none.ttf")), EStreamError);
}

TEST_F(PDFDocument, SectionsOrderThePagesAndSavingIsRepeatable) {
  Document.Producer = "Größe (1)";
  // Left open on purpose: saving must still produce a file that qpdf accepts.
  Page.PushGraphicsStack();
  TPDFPage& front = Document.AddPage();
  front.SetPaper({30, 40});
  // The page was added second but now comes first, as the width of page 1 shows. It is still
  // counted once.
  Document.AddSection().AddPage(front);

  const TSavedPDF saved(Document);
  EXPECT_THAT(saved.Information(), HasSubstr("Größe (1)"));
  EXPECT_THAT(saved.Information(), ContainsRegex("Pages: +2"));
  EXPECT_EQ(saved.Raster(1).Width(), 30);

  TStringStream first, second;
  Document.SaveToStream(first);
  Document.SaveToStream(second);
  // Equal bytes mean that saving leaves nothing in the document that alters the next save.
  EXPECT_EQ(first.Text(), second.Text());
}

TEST_F(PDFDocument, MisuseRaisesAndWritesNothing) {
  EXPECT_THROW(Page.PopGraphicsStack(), EPDF);
  EXPECT_THROW(Page.DrawImage(0, 0, 1, 1, 0), EPDF);
  EXPECT_THROW(Page.SetPatternFill(-1), EPDF);
  EXPECT_THROW(Page.WriteText(0, 0, "no font"), EPDF);
  // Each rejected call must throw before it writes any part of its operator.
  EXPECT_EQ(Page.Operators(), "");

  EXPECT_THROW(Document.AddFont("Arial"), EPDF);
  EXPECT_THROW(Document.AddShading({}), EPDF);
  EXPECT_THROW(Document.AddGraphicsState({.SoftMask = psmAlpha}), EPDF);
  // Four RGB pixels take 12 bytes, so 11 are one too few.
  EXPECT_THROW(Document.AddRawImage(2, 2, TBytes(11)), EPDF);
  // The file has an OpenType signature and nothing after it. The temporary folder lasts until the
  // end of the full expression, so the file exists while it is read.
  EXPECT_THROW(TKivFontCacheItem(test::TTempFolder().Write("cut.otf", "OTTO")), EPDF);
}

}  // namespace
}  // namespace kiv
