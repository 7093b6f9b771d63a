/*
 * Looks sizes up in the paper tables, which exist in centimeters and in inches. Each row must be
 * found by its own size, and the two tables of a group must agree row by row after conversion.
 */
#include <gtest/gtest.h>

#include <kiv/pdfcanvas/kivpapers.h>

namespace kiv {
namespace {

TEST(Papers, EveryRowFitsItselfAndBothUnitsAgree) {
  const std::pair<TPaperTable, TPaperTable> groups[] = {
      {PAPER_A_CM, PAPER_A_INCH},
      {PAPER_B_CM, PAPER_B_INCH},
      {PAPER_C_CM, PAPER_C_INCH},
      {PAPER_DIN_476_CM, PAPER_DIN_476_INCH},
      {PAPER_JIS_CM, PAPER_JIS_INCH},
      {PAPER_SHIROKU_BAN_CM, PAPER_SHIROKU_BAN_INCH},
      {PAPER_KIKU_CM, PAPER_KIKU_INCH},
      {PAPER_US_CM, PAPER_US_INCH},
      {PAPER_ANSI_CM, PAPER_ANSI_INCH},
      {PHOTO_CM, PHOTO_INCH},
      {PAPER_BUSINESS_CARD_CM, PAPER_BUSINESS_CARD_INCH},
  };
  for (const auto& [centimeters, inches] : groups) {
    for (const TPaperTable table : {centimeters, inches}) {
      for (const auto& [name, width, height] : table) {
        const TPaperSize found = GetPaperSize(width, height, {table});
        EXPECT_EQ(std::pair(found.Width, found.Height), std::pair(width, height)) << name;
      }
    }
    // The loop below uses one index for both tables, so unequal lengths must end the test here.
    ASSERT_EQ(centimeters.size(), inches.size());
    for (size_t i = 0; i < inches.size(); ++i) {
      EXPECT_NEAR(Sizes_InchToCm(inches)[i].Width, centimeters[i].Width, 0.05);
      EXPECT_NEAR(Sizes_CmToInch(centimeters)[i].Height, inches[i].Height, 0.02);
    }
  }
}

TEST(Papers, TheSearchIsGreedyAndALaterTieWins) {
  // US Letter, about 27.9 high, is too low for 28, which leaves A4.
  EXPECT_EQ(GetPaperSize(20, 28, {PAPER_A_CM, PAPER_US_CM}).Name, "A4");
  EXPECT_EQ(GetPaperSize(8, 10, {PHOTO_CM}), (TPaperSize{"", 9, 12}));
  // Both tables hold a sheet of this size, and the later table gives the name.
  EXPECT_EQ(GetPaperSize(21.6f, 27.9f, {PAPER_US_CM, PAPER_ANSI_CM}).Name, "A");
  EXPECT_EQ(GetPaperSize(500, 500, {PAPER_A_CM}), TPaperSize{});
}

}  // namespace
}  // namespace kiv
