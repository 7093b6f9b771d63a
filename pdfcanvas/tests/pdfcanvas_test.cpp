/*
 * Draws on a sheet and checks the PDF operators and resources that come of it. Written returns
 * what was added since its last call, so a test that draws several times sees each drawing by
 * itself. Drawings that depend on what is already on the page are tried with the shadow, and
 * without it for the error they raise.
 */
#include <climits>

#include "fixture.h"

namespace kiv::test {
namespace {

using testing::HasSubstr;
using testing::StrEq;
using testing::ThrowsMessage;

struct PDFCanvas : testing::Test, TSheet {};

int Count(std::string_view text, std::string_view part) {
  int count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != text.npos; ++at) ++count;
  return count;
}

TEST_F(PDFCanvas, WritesPensAsWidthsAndDashes) {
  // The bits of a pattern run from the highest down, and runs that meet around the end are joined:
  // 0xF000000F is a dash of 4 + 4 = 8 and a gap of 24, begun 4 into the dash.
  const std::pair<TKivPen, const char*> pens[] = {
      {{.Width = 0}, "\n0 w\n"},
      {{.Style = psDash}, "[3 1] 0 d"},
      {{.Style = psDot}, "[1 1] 0 d"},
      {{.Style = psDashDot}, "[3 2 1 2] 0 d"},
      {{.Style = psDashDotDot}, "[3 1 1 1 1 1] 0 d"},
      {{.Style = psPattern, .Pattern = 0x0000FFFF}, "[16 16] 16 d"},
      {{.Style = psPattern, .Pattern = 0xF000000F}, "[8 24] 4 d"},
      {{.Style = psPattern, .Pattern = 0}, "[0 1] 0 d"},
  };
  for (const auto& [pen, expected] : pens) {
    Canvas.Pen() = pen;
    Canvas.Line(0, 10, 50, 10);
    EXPECT_THAT(Written(), HasSubstr(expected));
  }
}

TEST_F(PDFCanvas, EqualAlphasShareAGraphicsState) {
  Canvas.Brush().Color.Alpha = 32768;
  Canvas.FillRect({0, 0, 9, 9});
  // In the default drawing mode a translucent brush asks for no graphics state.
  EXPECT_EQ(Document.ResourceCount(prkGraphicsState), 0);
  Canvas.DrawingMode = dmAlphaBlend;
  Canvas.FillRect({0, 0, 9, 9});
  Canvas.Ellipse({0, 0, 9, 9});
  ASSERT_EQ(Document.ResourceCount(prkGraphicsState), 1);
  EXPECT_DOUBLE_EQ(Document.GraphicsState(0).FillAlpha, 32768.0 / 65535);
}

TEST_F(PDFCanvas, ArcsRunBetweenRaysInQuarterTurnsAtMost) {
  // The angle is that of a ray from the centre, not the parameter of the ellipse. With half axes
  // 40 and 20 the ray at 45 degrees meets it at 17.888 in x and y, which from the centre (40, 60)
  // gives 57.888 and 77.888.
  Canvas.Arc(0, 0, 80, 40, 45 * 16, 45 * 16);
  EXPECT_THAT(Written(), testing::ContainsRegex("57\\.88[0-9]* 77\\.88[0-9]* m\n.* 40 80 c\n"));
  // A curve spans 90 degrees at most, so 100 take two. 7000 is beyond a full turn of 360 * 16 =
  // 5760 and is cut to it.
  for (const auto& [sweep, curves] : {std::pair{100 * 16, 2}, {-90 * 16, 1}, {FullTurn, 4}, {7000, 4}}) {
    Canvas.Arc(0, 0, 40, 40, 0, sweep);
    EXPECT_EQ(Count(Written(), " c\n"), curves) << sweep;
  }
}

TEST_F(PDFCanvas, WhatReadsThePageNeedsTheShadowAndWritesNothingWithoutIt) {
  const auto needsShadow = ThrowsMessage<EPDFCanvas>(StrEq(SErrNeedsShadow));
  EXPECT_THAT([&] { Canvas.GetColor(1, 1); }, ThrowsMessage<EPDFCanvas>(StrEq(SErrCannotReadPixels)));
  EXPECT_THAT([&] { Canvas.FloodFill(1, 1); }, needsShadow);
  Canvas.Pen().Mode = pmXor;
  EXPECT_THAT([&] { Canvas.Line(0, 0, 9, 9); }, needsShadow);
  EXPECT_THAT([&] { Canvas.Rectangle({0, 0, 9, 9}); }, needsShadow);
  Canvas.DrawingMode = dmCustom;
  EXPECT_THAT([&] { Canvas.GradientFill({0, 0, 9, 9}, Red, Blue, gdVertical); }, needsShadow);
  // The calls must raise before they write their first operator, or part of a drawing would stay
  // on the page.
  EXPECT_EQ(Written(), "");
}

TEST_F(PDFCanvas, AnXorLineIsOneMaskedPatchOfWhatChanged) {
  Canvas.SetShadow(true);
  Canvas.Pen() = {.Color = colWhite, .Mode = pmXor};
  Canvas.Line(10, 20, 19, 29);
  // Pixels 10 to 19 make ten. Pixel centres lie on whole numbers, so the patch begins at 9.5, and
  // its lower edge is 80 - 29.5 = 50.5 from the bottom.
  EXPECT_THAT(Written(), HasSubstr("10 0 0 10 9.5 50.5 cm"));
  ASSERT_EQ(Document.ResourceCount(prkImage), 1);
  EXPECT_TRUE(Document.Image(0).HasMask());

  Canvas.SetPage(nullptr);
  EXPECT_THAT([&] { Canvas.Line(10, 20, 19, 29); }, ThrowsMessage<EPDFCanvas>(StrEq(SErrNoPage)));
  EXPECT_EQ(Canvas.GetColor(15, 25), colWhite);
}

TEST_F(PDFCanvas, AFloodFillStaysInsideARingAndIsARectangleForEachRun) {
  Canvas.SetShadow(true);
  Canvas.Ellipse({10, 10, 70, 70});
  Canvas.Ellipse({30, 30, 50, 50});
  // Drops the operators of the ellipses, so that the count below has those of the fill alone.
  Written();
  Canvas.Brush().Color = Red;
  Canvas.FloodFill(20, 40, colBlack, flBorder);
  // Rows 11 to 69 lie within the outer outline, and the inner ellipse reaches from row 30 to row
  // 50.
  EXPECT_EQ(Count(Written(), "h\n"), 59 + 21);  // The hole splits 21 of the rows.
  EXPECT_EQ(Canvas.GetColor(60, 40), Red);
  EXPECT_EQ(Canvas.GetColor(40, 40), colWhite);
  EXPECT_EQ(Canvas.GetColor(11, 11), colWhite);
}

TEST_F(PDFCanvas, EmptyThingsDrawNothing) {
  const TKivMemoryImage empty;
  Canvas.Brush() = {.Style = bsImage, .Image = &empty};
  Canvas.FillRect({0, 0, 9, 9});
  Canvas.Polygon({});
  Canvas.PolyBezier(std::array<TPoint, 3>{}, true);
  Canvas.Draw(0, 0, empty);
  // The right edge lies left of the left one, which makes the source empty.
  Canvas.CopyRect(0, 0, Canvas, {5, 5, 4, 9});
  EXPECT_EQ(Written(), "");
}

TEST_F(PDFCanvas, HugeShapesCostNoMoreThanThePage) {
  Canvas.SetShadow(true);
  Canvas.Pen().Style = psDot;
  for (const TKivBrushStyle style : {bsDiagonalCross, bsPattern}) {
    Canvas.Brush().Style = style;
    // The width of this box does not fit an int, and hatch lines or dashes laid out over all of it
    // would run into the millions. The four shapes together must stay below the limit.
    Canvas.Rectangle({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    Canvas.Ellipse({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  }
  EXPECT_LT(Written().size(), 10'000u);
}

}  // namespace
}  // namespace kiv::test
