/*
 * Draws text with the standard fonts and with font files, then reads the saved PDF back for its
 * text and its list of fonts. Tests set the font of the canvas by name and call TextOut, since it
 * is there that a bad file raises. Damaged fonts are made from a good one by changing a few bytes.
 * Other tests check that fonts are told apart by their full path and are embedded once for a
 * document.
 */
#include <optional>
#include <regex>

#include <kiv/core/files.h>
#include <kiv/core/stream.h>
#include <kiv/test/pdf.h>

#include "fixture.h"

namespace kiv::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

const std::string FontFolder = "/usr/share/fonts/truetype/dejavu/";

struct PDFText : testing::Test, TSheet {};

TEST_F(PDFText, MeasuresStandardFonts) {
  Canvas.Font() = {.Name = "Helvetica", .Size = 12};
  // The widths of the letters add up to 2278 thousandths of the size, which at 12 is 27.3 and is
  // given as 27.
  EXPECT_EQ(Canvas.GetTextSize("Hello"), (TKivImageSize{27, 11}));
  Canvas.Font() = {.Name = "Courier", .Size = 0};
  // Two characters of two and three bytes are as wide as two letters, so text is measured by
  // character and not by byte. Size 0 still gives a font of some height.
  EXPECT_EQ(Canvas.GetTextWidth("é€"), Canvas.GetTextWidth("ab"));
  EXPECT_EQ(Canvas.GetTextMetrics().Ascender, 6);
}

TEST(PDFFonts, NamesAndStylesPickAStandardFont) {
  // Mono outweighs Sans, and Sans outweighs Serif. A name that is already a standard one stays as
  // it is, so Italic has no effect on courier-bold.
  const std::pair<TKivFont, std::string> fonts[] = {
      {{.Name = "Arial Bold", .Bold = true}, "Helvetica-Bold"},
      {{.Name = "DejaVu Sans Mono"}, "Courier"},
      {{.Name = "Liberation Serif", .Italic = true}, "Times-Italic"},
      {{.Name = "Noto Sans Serif"}, "Helvetica"},
      {{.Name = "courier-bold", .Italic = true}, "Courier-Bold"},
  };
  for (const auto& [font, expected] : fonts) {
    TSheet sheet;
    // Text is drawn with the font and then with the expected standard name. One resource for both
    // shows that they are the same font.
    for (const TKivFont& same : {font, TKivFont{.Name = expected}}) {
      sheet.Canvas.Font() = same;
      sheet.Canvas.TextOut(5, 20, "x");
    }
    EXPECT_EQ(sheet.Document.ResourceCount(prkFont), 1) << font.Name;
    // The line break and the space enclose the whole name, or Helvetica would also match within a
    // longer one.
    EXPECT_THAT(TSavedPDF(sheet.Document).Fonts(), HasSubstr("\n" + expected + " "));
  }
}

TEST_F(PDFText, TurnedUnderlinedAndEmbeddedTextCanBeReadBack) {
  Canvas.Font() = {.Orientation = 900, .Underline = true};
  Canvas.TextOut(90, 70, "Hello");
  // 900 is a quarter turn, and y = 70 from the top is 10 from the bottom. The underline is a
  // rectangle in the turned axes, with its lower edge 1.25 below the baseline.
  EXPECT_THAT(Written(), ContainsRegex("q 0 1 -1 0 90 10 cm\r\n0 -1\\.25 22\\.[0-9]+ 0\\.5 re f\r\nQ"));
  Canvas.Font() = {.Name = FontFolder + "DejaVuSans.ttf", .StrikeThrough = true};
  // The last character lies beyond 16 bits and needs a surrogate pair in the map back to Unicode.
  Canvas.TextOut(5, 20, "Ωж😀");

  const TSavedPDF saved(Document);
  EXPECT_THAT(saved.Text(), testing::AllOf(HasSubstr("Hello"), HasSubstr("Ωж😀")));
  EXPECT_THAT(saved.Fonts(), ContainsRegex("DejaVuSans +CID TrueType +Identity-H +yes"));
}

TEST_F(PDFText, AFontFileThatCannotBeReadRaisesAndACollectionGivesItsFirstFont) {
  const TTempFolder folder;
  // A folder whose name ends like that of a font file.
  ForceDirectories(folder.PathOf("dir.ttf"));
  const std::pair<std::string, std::string> unreadable[] = {
      {"/nonexistent/font.ttf", "/nonexistent/font.ttf"},
      {folder.PathOf("dir.ttf"), "is not a regular file"},
      {folder.Write("text.otf", "not a font"), "is not a TrueType or OpenType font"},
      {folder.Write("short.ttc", "ttcf"), "is not a TrueType or OpenType font"},
      // Names of files are never taken for the name of a standard font.
      {folder.Write("Times.pfb", "%!PS-AdobeFont-1.0: Times"), "is not a TrueType or OpenType font"},
      {folder.PathOf("Helvetica"), "Helvetica"},
      {FontFolder + "DejaVuSans.ttf ", "DejaVuSans.ttf "},
  };
  for (const auto& [name, message] : unreadable) {
    Canvas.Font() = {.Name = name};
    // Setting the name raises nothing; the error comes when text is drawn.
    EXPECT_THAT([&] { Canvas.TextOut(5, 20, "x"); }, testing::ThrowsMessage<EError>(HasSubstr(message)));
  }

  Canvas.Font() = {.Name = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
  // The same canvas must still draw after the seven failures.
  Canvas.TextOut(5, 20, "漢字 text");
  const TSavedPDF saved(Document);
  EXPECT_THAT(saved.Text(), HasSubstr("漢字 text"));
  EXPECT_THAT(saved.Fonts(), ContainsRegex("wqy-microhei +CID TrueType +Identity-H +yes"));
}

TEST_F(PDFText, AFontOfACollectionIsChosenByNumberOrFamily) {
  const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // A character that is drawn in China otherwise than in Japan.
  const auto glyph = [&](std::string_view face) {
    // Compares glyph numbers, since fonts that draw the character differently have different
    // glyphs for it.
    return TKivFontCacheItem(collection, face).GlyphIndex(U'骨');
  };
  EXPECT_EQ(glyph("Noto Sans CJK SC"), glyph("2"));
  EXPECT_NE(glyph("2"), glyph("0"));
  EXPECT_EQ(glyph(""), glyph("0"));
  // An empty face given to TKivFontCacheItem means the first font, but a font name that ends in
  // the colon raises.
  const std::pair<std::string, std::string> missing[] = {
      {":5000", "has no font 5000"}, {":Times", "no font of the family \"Times\""}, {":", ".ttc:"}};
  for (const auto& [face, message] : missing) {
    Canvas.Font() = {.Name = collection + face};
    EXPECT_THAT([&] { Canvas.TextOut(5, 20, "x"); }, testing::ThrowsMessage<EError>(HasSubstr(message)));
  }
  Canvas.Font() = {.Name = collection + ":Noto Sans CJK SC"};
  Canvas.TextOut(5, 20, "这");
  const TSavedPDF saved(Document);
  EXPECT_THAT(saved.Text(), HasSubstr("这"));
  // Six capitals and a plus sign mark a subset, and Type 0C stands for CFF outlines.
  EXPECT_THAT(saved.Fonts(),
              ContainsRegex("[A-Z]{6}\\+NotoSansCJK-Regular +CID Type 0C +Identity-H +yes yes +yes"));
}

TEST(PDFFonts, AFontFileIsEmbeddedWithTheGlyphsThatTheDocumentDraws) {
  // Draws one word per line, checks that the file holds a subset of the font and gives the words
  // back, and returns the size of the file.
  const auto saved = [](std::initializer_list<std::string> words) {
    TPDFDocument document;
    TPDFCanvas canvas(document, &document.AddPage());
    canvas.Font() = {.Name = FontFolder + "DejaVuSans.ttf", .Size = 12};
    for (int y = 20; const std::string& word : words) canvas.TextOut(5, y += 20, word);
    TStringStream bytes;
    document.SaveToStream(bytes);
    const TSavedPDF pdf(document);
    EXPECT_THAT(pdf.Fonts(), ContainsRegex("[A-Z]{6}\\+DejaVuSans +CID TrueType +Identity-H +yes yes +yes"));
    for (const std::string& word : words) EXPECT_THAT(pdf.Text(), HasSubstr(word));
    return bytes.Text().size();
  };
  // The whole font would take more than 300 KB.
  const size_t word = saved({"Hello"});
  EXPECT_LT(word, 4'540u);  // What cairo writes for the same word.
  // More glyphs must make a larger file, and the ligature has to come back as the one character
  // that it is.
  EXPECT_GT(saved({"Hello", "Ωж😀 ﬁ é"}), word);
}

// The font with a field of the record of `table` in its table directory, or of the table itself, set.
std::string Damaged(std::string font, std::string_view table, size_t field, uint32_t value, bool inTable) {
  const auto number = [&](size_t at) {
    // Numbers in a font are big-endian. The bytes go through uint8_t because a char may be
    // negative and would spill its sign into the higher bytes.
    return uint32_t{static_cast<uint8_t>(font[at])} << 24 | static_cast<uint8_t>(font[at + 1]) << 16 |
           static_cast<uint8_t>(font[at + 2]) << 8 | static_cast<uint8_t>(font[at + 3]);
  };
  // The directory begins at byte 12 with records of 16 bytes: tag, checksum, offset at 8 and
  // length at 12. The font must contain the table that is asked for.
  size_t record = 12;
  while (std::string_view(font).substr(record, 4) != table) record += 16;
  // The record gives the place of the table from the start of the file, so a field inside the
  // table counts from there.
  const size_t at = inTable ? number(record + 8) + field : record + field;
  for (int i = 0; i < 4; ++i) font[at + i] = static_cast<char>(value >> (24 - 8 * i));
  return font;
}

TEST_F(PDFText, AFontWithTablesThatTheTextNeedsDamagedRaises) {
  const TTempFolder folder;
  const std::string font = ReadFile(FontFolder + "DejaVuSans.ttf");
  const uint32_t pastTheEnd = static_cast<uint32_t>(font.size());
  std::string subtables = font;  // DejaVu's map has five.
  // The map begins with 4 bytes, followed by records of 8 with the offset in their last 4, so the
  // first offset is at 4 + 4 = 8. All five are spoiled, or a reader could fall back on another
  // subtable.
  for (const size_t offset : {8, 16, 24, 32, 40})
    subtables = Damaged(subtables, "cmap", offset, pastTheEnd, true);
  // Field 8 moves the table to the end of the file, and field 12 makes it longer than the file has
  // room for. An hmtx of 40 bytes holds ten metrics of 4 bytes, too few for this font.
  const std::pair<std::string, std::string> damaged[] = {
      {Damaged(font, "cmap", 8, pastTheEnd, false), "cmap"},
      {Damaged(font, "cmap", 12, pastTheEnd, false), "cmap"},
      {subtables, "cmap"},
      {Damaged(font, "hmtx", 12, 40, false), "hmtx"},
  };
  for (int i = 0; const auto& [content, table] : damaged) {
    Canvas.Font() = {.Name = folder.Write(std::to_string(++i) + ".ttf", content)};
    EXPECT_THAT([&] { Canvas.TextOut(5, 20, "x"); },
                testing::ThrowsMessage<EError>(HasSubstr("has a damaged " + table + " table")));
  }
}

TEST(PDFFonts, FontsOfOneFileNameAreSubsetUnderTwoNames) {
  const TTempFolder folder;
  TPDFDocument document;
  TPDFCanvas canvas(document, &document.AddPage());
  for (const char* face : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"}) {
    // A folder for each face keeps the two files apart that are both called Font.ttf.
    ForceDirectories(folder.PathOf(face));
    canvas.Font() = {.Name = folder.Write(std::string(face) + "/Font.ttf", ReadFile(FontFolder + face))};
    canvas.TextOut(5, 20, "Same text");
  }
  const std::string fonts = TSavedPDF(document).Fonts();
  std::smatch first, second;
  ASSERT_TRUE(std::regex_search(fonts, first, std::regex("([A-Z]{6})\\+Font ")));
  // A match points into the string that was searched, so the rest needs a variable that is still
  // there when the tags are compared.
  const std::string rest = first.suffix();
  ASSERT_TRUE(std::regex_search(rest, second, std::regex("([A-Z]{6})\\+Font ")));
  EXPECT_NE(first[1], second[1]);
}

// Five pages, each drawn by a canvas of its own or all by one.
std::string FivePages(bool canvasEach) {
  TPDFDocument document;
  TPDFCanvas shared(document);
  for (int i = 0; i < 5; ++i) {
    // Ends with its page, before the document is saved, so the document has to keep what it needs
    // of the fonts.
    std::optional<TPDFCanvas> own;
    TPDFCanvas& canvas = canvasEach ? own.emplace(document) : shared;
    canvas.SetPage(&document.AddPage());
    for (const std::string& name : {FontFolder + "DejaVuSans.ttf", std::string("Helvetica")}) {
      canvas.Font() = {.Name = name};
      // The lengths of the names, 47 and 9, put the two lines at 94 and 18, apart from each other.
      canvas.TextOut(5, name.size() * 2, "page " + std::to_string(i));
    }
  }
  EXPECT_EQ(document.ResourceCount(prkFont), 2);
  const TSavedPDF saved(document);
  const std::string fonts = saved.Fonts();
  EXPECT_EQ(std::ranges::count(fonts, '\n'), 4) << fonts;  // Two lines of heading.
  TStringStream bytes;
  document.SaveToStream(bytes);
  return bytes.Text();
}

TEST(PDFFonts, ADocumentEmbedsEachFontOnceWhateverNumberOfCanvasesUseIt) {
  const std::string each = FivePages(true);
  const std::string shared = FivePages(false);
  EXPECT_EQ(each.size(), shared.size());
  // Nothing in the file may depend on how many canvases drew it. EXPECT_EQ would print both files
  // on a failure.
  EXPECT_TRUE(each == shared);
}

TEST_F(PDFText, FilesThatDifferInCaseAreTwoFontsMeasuredByCodePoint) {
  const TTempFolder folder;
  // DejaVu has 2048 units to the em, so at this size a width is the advance in font units.
  Canvas.Font() = {.Name = folder.Write("a.ttf", ReadFile(FontFolder + "DejaVuSans.ttf")), .Size = 2048};
  const TKivFontCacheItem file(Canvas.Font().Name);
  EXPECT_EQ(Canvas.GetTextWidth("😀"), file.AdvanceWidth(file.GlyphIndex(U'😀')));
  EXPECT_LT(Canvas.GetTextWidth("i"), Canvas.GetTextWidth("m"));
  Canvas.Font().Name = folder.Write("A.TTF", ReadFile(FontFolder + "DejaVuSansMono.ttf"));
  // In the monospaced font i is as wide as m. Were A.TTF taken for a.ttf, the widths of the first
  // font would come back and differ.
  EXPECT_EQ(Canvas.GetTextWidth("i"), Canvas.GetTextWidth("m"));
}

}  // namespace
}  // namespace kiv::test
