/*
 * Draws on an image of 8 by 4 pixels and compares the result with a picture in characters or with
 * single colours. The fixture paints the image white first, so whatever is not white was drawn by
 * the test.
 */
#include <kiv/pdfcanvas/imagecanvas.h>

#include "fixture.h"

namespace kiv::test {
namespace {

struct ImageCanvas : testing::Test {
  ImageCanvas() { Image.Fill(colWhite); }

  // The rows, with '#' for what is not white.
  std::string Picture() const {
    std::string picture;
    for (int y = 0; y < Image.Height(); ++y) {
      for (const TKivColor color : Image.Row(y)) picture += color == colWhite ? '.' : '#';
      picture += '|';
    }
    return picture;
  }

  TKivMemoryImage Image{8, 4};
  TKivImageCanvas Canvas{Image};
};

TEST_F(ImageCanvas, ThinLinesCoverExactlyTheirPixels) {
  // The corners are given in reverse, and the outline still covers columns 1 to 4 and rows 0 to 2.
  Canvas.Rectangle({4, 2, 1, 0});
  Canvas.MoveTo(5, 3);
  Canvas.LineTo(7, 1);
  EXPECT_EQ(Picture(), ".####...|.#..#..#|.####.#.|.....#..|");
  EXPECT_EQ(Canvas.DirtyBox(), (TRect{1, 0, 7, 3}));
}

TEST_F(ImageCanvas, AnOutlineThatOverlapsItselfPaintsEachPixelOnce) {
  Canvas.Pen() = {.Width = 3, .Mode = pmInvert, .EndCap = ecSquare};
  // Goes out and back on one path, where inverting twice would leave it white.
  Canvas.Polyline(std::array<TPoint, 3>{{{1, 1}, {5, 1}, {1, 1}}});
  EXPECT_EQ(Picture(), "#######.|#######.|#######.|........|");
}

TEST_F(ImageCanvas, TheWindingRuleDecidesAboutWhatIsCircledTwice) {
  // Two rounds in one direction: the crossings are even, so the default rule leaves the inside
  // empty, while the winding number is 2.
  constexpr TPoint twice[] = {{0, 0}, {7, 0}, {7, 3}, {0, 3}, {0, 0}, {7, 0}, {7, 3}, {0, 3}};
  Canvas.Brush().Color = Red;
  Canvas.Polygon(twice);
  EXPECT_EQ(Canvas.GetColor(3, 1), colWhite);
  Canvas.NonZeroWinding = true;
  Canvas.Polygon(twice);
  EXPECT_EQ(Canvas.GetColor(3, 1), Red);
}

TEST_F(ImageCanvas, AFloodFillStopsAtDiagonalsAndAtTheClip) {
  Canvas.Line(2, 0, 5, 3);
  Canvas.Clipping = true;
  Canvas.ClipRect = {1, 0, 7, 2};
  Canvas.Brush().Color = Red;
  // From (2, 1) a diagonal step would lead past the line to (3, 0). Row 2 still belongs to the
  // clip, column 0 does not.
  Canvas.FloodFill(1, 1);
  EXPECT_EQ(Picture(), ".##.....|.###....|.####...|.....#..|");
}

TEST_F(ImageCanvas, StretchingTakesNoColourFromTransparentPixels) {
  TKivMemoryImage source(2, 1);
  source.SetColor(0, 0, Red);
  Canvas.DrawingMode = dmAlphaBlend;
  Canvas.StretchDraw(0, 0, 8, 2, source);
  EXPECT_EQ(Picture(), "######..|######..|........|........|");
  // Pixel 4 falls at (4 + 0.5) / 4 - 0.5 = 0.625 between the two source pixels. Red weighs 0.375,
  // and white shows through by 0.625, which is 0xA000.
  EXPECT_NEAR(Canvas.GetColor(4, 0).Red, 0xFFFF, 2);
  EXPECT_NEAR(Canvas.GetColor(4, 0).Green, 0xA000, 2);
}

}  // namespace
}  // namespace kiv::test
