/*
 * Checks the scanner, the line and the writer on small inputs with exact results. The scanner test
 * is one walk through a single text, so its order matters: reading moves the position, the
 * bookmark restores it, and the searches and peeks leave it alone.
 */
#include <gtest/gtest.h>

#include <quill/line.h>
#include <quill/scanner.h>
#include <quill/writer.h>

namespace quill {
namespace {

TEST(Scanner, KnowsItsPlaceAndFindsRuns) {
  TMarkdownTextScanner scanner("**a\nb*** c**", 7);
  EXPECT_TRUE(scanner.FindMatchingOccurrence("**"));
  EXPECT_FALSE(scanner.FindMatchingOccurrence("**", 'c'));
  EXPECT_EQ(scanner.PeekEndRun(), 'a');

  scanner.Bookmark();
  EXPECT_EQ(scanner.NextChars(6), "**a\nb*");
  EXPECT_EQ(scanner.Location(), (TPosition{8, 3}));
  EXPECT_EQ(scanner.PeekRun(), "**");
  EXPECT_EQ(scanner.PeekRun(true), "");
  EXPECT_EQ(scanner.NextChars(99), "** c**");
  EXPECT_EQ(scanner.NextChar(), '\0');

  scanner.GotoBookmark();
  EXPECT_EQ(scanner.Location(), (TPosition{7, 1}));
  // The three stars at offsets 5 to 7 are one run, and the match is its last two.
  EXPECT_EQ(scanner.FindText("**", 1), 6U);
}

TEST(Line, ExpandsTabsAndStaysInsideItsText) {
  TQuillLine line(" \tab", 1);
  EXPECT_EQ(line.LeadingWhitespace(), 4U);
  EXPECT_EQ(line.SkipWhitespace(), 'b');
  EXPECT_EQ(line.Remainder(), "ab");
  line.Advance(9);
  EXPECT_EQ(line.Remainder(), "");
}

TEST(Writer, WritesTablesAndLongTextInFull) {
  kiv::TMemoryStream stream;
  TMarkdownWriter writer(stream);
  writer.DocumentStart("[T]");
  writer.TableStart(1, false);
  const std::string longText(300, 'x');
  for (const std::string& cell : {std::string("head"), longText + "\\"}) {
    writer.RowStart();
    writer.CellStart();
    writer.Write(cell);
    writer.CellEnd();
    writer.RowEnd();
  }
  writer.TableEnd();
  EXPECT_EQ(kiv::AsText(stream.Bytes()), "# \\[T\\]\n\n\n| head |\n|---|\n| " + longText + "\\\\ |\n\n");
}

}  // namespace
}  // namespace quill
