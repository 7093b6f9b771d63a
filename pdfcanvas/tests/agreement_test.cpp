// The page, as Poppler renders it, against the shadow.

#include <kiv/test/pdf.h>

#include "fixture.h"

namespace kiv::test {
namespace {

constexpr TRect Box{10, 8, 88, 70};
// The lines of this star cross, so its middle is circled twice and the drawing also tests which
// fill rule page and shadow follow.
constexpr TPoint Star[] = {{50, 2}, {78, 77}, {5, 28}, {95, 28}, {22, 77}};

// Four blocks of 8 by 8 pixels, one of them translucent.
TKivMemoryImage Blocks() {
  constexpr TKivColor colors[] = {Red, Blue, colBlack, {0, 0xFFFF, 0, 0x8000}};
  TKivMemoryImage image(16, 16);
  // The first term picks the column of blocks, the second the row: i = 136 is pixel (8, 8) and
  // takes colour 1 + 2 = 3, the translucent one.
  for (int i = 0; i < 256; ++i) image.SetColor(i % 16, i / 16, colors[i % 16 / 8 + i / 128 * 2]);
  return image;
}

bool IsClose(TKivColor a, TKivColor b) {
  // The 16-bit channels widen to int before the subtraction, so a difference may be negative.
  // Alpha is left out, and the limit is a sixteenth of the full range.
  return std::max({std::abs(a.Red - b.Red), std::abs(a.Green - b.Green), std::abs(a.Blue - b.Blue)}) < 0x1000;
}

// Tells whether the pixel and its eight neighbours have nearly one colour. It reads one pixel
// beyond on each side, so the loops of ExpectAgreement leave out the border of the sheet.
bool IsAwayFromEdges(const TPDFCanvas& canvas, int x, int y) {
  for (int i = 0; i < 9; ++i) {
    if (!IsClose(canvas.GetColor(x, y), canvas.GetColor(x + i % 3 - 1, y + i / 3 - 1))) return false;
  }
  return true;
}

// The page is magnified, since its pixels would lie half a pixel off ours. At eight times the size even hatch
// lines have their full colour.
void ExpectAgreement(const std::function<void(TPDFCanvas&)>& draw, bool onEdgesToo = false) {
  const int scale = onEdgesToo ? 8 : 4;
  for (const bool originAtTop : {false, true}) {
    TSheet sheet(originAtTop);
    TPDFCanvas& canvas = sheet.Canvas;
    canvas.SetShadow(true);
    canvas.Pen() = {.Color = Blue, .Width = 7};
    canvas.Brush().Color = Red;
    draw(canvas);
    const TKivMemoryImage page = TSavedPDF(sheet.Document).Raster(1, scale);
    int painted = 0, wrong = 0;
    for (int y = 1; y < 79; ++y) {
      for (int x = 1; x < 99; ++x) {
        // Pixels by an edge may differ between the two renderings, so they count only where the
        // caller asks for them.
        if (!onEdgesToo && !IsAwayFromEdges(canvas, x, y)) continue;
        // Counted so that a drawing which leaves the shadow white cannot pass.
        painted += canvas.GetColor(x, y) != colWhite;
        // At scale 4, pixel (10, 8) of the shadow meets pixel (40, 32) of the page.
        wrong += !IsClose(canvas.GetColor(x, y), page.GetColor(scale * x, scale * y));
      }
    }
    EXPECT_GT(painted, 100);
    EXPECT_EQ(wrong, 0) << "origin at top: " << originAtTop;
  }
}

TEST(PageAndShadow, AgreeOnEveryShape) {
  const std::pair<const char*, void (*)(TPDFCanvas&)> drawings[] = {
      {"rectangle", [](TPDFCanvas& c) { c.Rectangle(Box); }},
      {"ellipse", [](TPDFCanvas& c) { c.Ellipse(Box); }},
      {"round rectangle", [](TPDFCanvas& c) { c.RoundRect(Box, 40, 30); }},
      {"pie", [](TPDFCanvas& c) { c.RadialPie(88, 70, 10, 8, 45 * 16, 250 * 16); }},
      {"chord", [](TPDFCanvas& c) { c.Chord(Box, 20 * 16, -200 * 16); }},
      {"arc", [](TPDFCanvas& c) { c.Arc(10, 8, 88, 70, 0, 200 * 16); }},
      {"polygon", [](TPDFCanvas& c) { c.Polygon(Star); }},
      {"curve", [](TPDFCanvas& c) { c.PolyBezier(Star, true); }},
      {"gradient", [](TPDFCanvas& c) { c.GradientFill(Box, Red, Blue, gdVertical); }},
      {"image", [](TPDFCanvas& c) { c.Draw(30, 20, Blocks()); }},
  };
  for (const auto& [name, draw] : drawings) {
    SCOPED_TRACE(name);
    ExpectAgreement(draw);
  }
}

TEST(PageAndShadow, AgreeOnEveryBrush) {
  const TKivMemoryImage tile = Blocks();
  // Relies on the styles being numbered without gaps from bsSolid to bsPattern.
  for (int style = bsSolid; style <= bsPattern; ++style) {
    SCOPED_TRACE(style);
    const auto draw = [&](TPDFCanvas& canvas) {
      canvas.Brush() = {.Color = Red, .Style = static_cast<TKivBrushStyle>(style), .Image = &tile};
      std::fill_n(canvas.Brush().Pattern.begin(), 10, 0xFFF000F0);
      canvas.BrushImageFollowsShape = true;
      // The corner lies 13 and 6 pixels off the sheet, neither a multiple of the 8-pixel blocks,
      // so a tile counted from another origin shows up as a shift.
      canvas.Rectangle({-13, -6, 88, 70});
    };
    ExpectAgreement(draw, true);
  }
}

TEST(PageAndShadow, AgreeOnCapsJoinsAndDashes) {
  for (const TKivPen& pen : {TKivPen{.Width = 15},
                             {.Width = 15, .EndCap = ecSquare, .JoinStyle = jsBevel},
                             {.Width = 15, .EndCap = ecFlat, .JoinStyle = jsMiter},
                             {.Width = 15, .Style = psPattern, .Pattern = 0x00FFFF00}}) {
    ExpectAgreement([&](TPDFCanvas& canvas) {
      // Replaces the whole default pen, its colour too. 0x00FFFF00 has 8 clear bits, 16 set and 8
      // clear, so its line begins inside a gap.
      canvas.Pen() = pen;
      canvas.Polyline(std::array<TPoint, 3>{{{15, 65}, {50, 22}, {85, 65}}});
    });
  }
}

TEST(PageAndShadow, AgreeOnLayersUnderAClipInEveryDrawingMode) {
  for (const TKivDrawingMode mode : {dmOpaque, dmAlphaBlend, dmCustom}) {
    SCOPED_TRACE(int{mode});
    ExpectAgreement([&](TPDFCanvas& canvas) {
      const TKivBilinearInterpolation bilinear;
      canvas.GradientFill({0, 0, 99, 79}, colWhite, colWhite, gdVertical);  // Bare paper does not invert.
      canvas.DrawingMode = mode;
      // The handler gets the page first, PenModeColor the pen first. For the AND of two colours
      // the order makes no difference, but the alpha of the result is the pen's, here the paint's.
      canvas.OnCombineColors = [](TKivColor page, TKivColor paint) {
        return PenModeColor(pmAnd, paint, page);
      };
      canvas.Clipping = true;
      canvas.ClipRect = {15, 5, 90, 60};
      canvas.Brush().Color.Alpha = 0x8000;
      canvas.Ellipse(Box);
      // The seed lies above the ellipse, whose box begins at 8, and inside the clip, which begins
      // at 5.
      canvas.FloodFill(88, 7);
      canvas.Interpolation = &bilinear;
      canvas.StretchDraw(20, 10, 40, 30, Blocks());
      // The canvas outlives this lambda and bilinear does not, so the pointer is taken back.
      canvas.Interpolation = nullptr;
      for (const TKivPenMode penMode : {pmInvert, pmXor, pmNop, pmNotCopy}) {
        canvas.Pen().Mode = penMode;
        canvas.Line(30 + 4 * penMode, 0, 30 + 4 * penMode, 79);
      }
      // Source and target are one canvas. The copy would reach down to about 70 and is cut by the
      // clip at 60.
      canvas.CopyRect(60, 40, canvas, {20, 10, 50, 40});
    });
  }
}

}  // namespace
}  // namespace kiv::test
