// Draws a page that shows what the PDF canvas can do.
//
//   pdf_drawing OUT.pdf

#include <fmt/core.h>

#include <kiv/pdfcanvas/imagecanvas.h>
#include <kiv/pdfcanvas/kivpdfcanvas.h>

using namespace kiv;

namespace {

constexpr TKivColor Navy = ColorFromBytes(25, 55, 110);
constexpr TKivColor Sky = ColorFromBytes(150, 200, 240);
constexpr TKivColor Amber = ColorFromBytes(250, 185, 60);
constexpr TKivColor Coral = ColorFromBytes(230, 85, 70);

// The same operations draw into an image.
TKivMemoryImage MakeTile() {
  TKivMemoryImage tile(16, 16);
  TKivImageCanvas canvas(tile);
  canvas.GradientFill({0, 0, 15, 15}, Sky, Navy, gdVertical);
  // Without this the ellipse would get an outline.
  canvas.Pen().Style = psClear;
  canvas.Brush().Color = Amber;
  canvas.Ellipse({3, 3, 12, 12});
  return tile;
}

void DrawPens(TPDFCanvas& canvas, int top) {
  int y = top + 5;
  for (const TKivPenStyle style : {psSolid, psDash, psDot, psDashDot, psDashDotDot, psPattern}) {
    // Assigning a whole pen puts the fields not named here back to their defaults, so nothing
    // carries over from the pen before.
    canvas.Pen() = {.Color = Navy, .Style = style, .Pattern = 0xFFF0F0F0};
    canvas.Line(50, y, 200, y);
    y += 12;
  }
  int x = 235;
  // The first pair is spelled out because the element type is deduced from it; the braced ones
  // have no type of their own.
  for (const auto& [cap, join] : {std::pair{ecRounded, jsRounded}, {ecSquare, jsBevel}, {ecFlat, jsMiter}}) {
    canvas.Pen() = {.Color = Coral, .Width = 14, .EndCap = cap, .JoinStyle = join};
    canvas.Polyline(std::array<TPoint, 3>{{{x, top + 62}, {x + 40, top + 12}, {x + 80, top + 62}}});
    x += 110;
  }
}

void DrawShapes(TPDFCanvas& canvas, int top) {
  const int bottom = top + 70;
  canvas.Brush().Color = Sky;
  canvas.RoundRect({50, top, 120, bottom}, 30, 30);
  canvas.RadialPie(135, top, 205, bottom, 30 * 16, 300 * 16);
  canvas.Chord({220, top, 290, bottom}, -30 * 16, 240 * 16);
  canvas.Arc(305, top, 375, bottom, 90 * 16, 270 * 16);
  // The five corners are listed in the order of a star drawn in one stroke, so the edges cross one
  // another.
  canvas.Polygon(
      std::array<TPoint, 5>{{{425, top}, {447, bottom}, {390, top + 26}, {460, top + 26}, {403, bottom}}});
  // The curve starts and ends at the same point. Its control points lie above the row, but the
  // curve doesn't reach them: halfway it is at (2 * (top + 70) + 6 * (top - 22)) / 8 = top + 1.
  canvas.PolyBezier(std::array<TPoint, 4>{{{510, bottom}, {410, top - 22}, {610, top - 22}, {510, bottom}}},
                    true);
}

void DrawBrushes(TPDFCanvas& canvas, int top) {
  const TKivMemoryImage tile = MakeTile();
  TKivBrush& brush = canvas.Brush();
  brush = {.Color = Coral, .Image = &tile};
  // Bit 2 of the row number changes every four rows and swaps the two halves of each byte, which
  // gives a checkerboard of cells four by four.
  for (int row = 0; row < BrushPatternSize; ++row) brush.Pattern[row] = row & 4 ? 0xF0F0F0F0 : 0x0F0F0F0F;
  // Counts through the enumeration, so the styles from bsSolid to bsPattern must have consecutive
  // values. The value also sets the column: boxes are 44 wide and 50 apart.
  for (int style = bsSolid; style <= bsPattern; ++style) {
    brush.Style = static_cast<TKivBrushStyle>(style);
    canvas.Rectangle({50 + 50 * style, top, 94 + 50 * style, top + 70});
  }
  // The brush holds a pointer to the local tile, which must not outlive this function.
  brush.Image = nullptr;
}

void DrawColors(TPDFCanvas& canvas, int top) {
  canvas.GradientFill({50, top, 190, top + 70}, Amber, Coral, gdHorizontal);
  canvas.StretchDraw(205, top, 71, 71, MakeTile());

  canvas.DrawingMode = dmAlphaBlend;
  canvas.Pen().Style = psClear;
  int x = 290;
  for (TKivColor color : {Navy, Coral, Amber}) {
    // About 61 percent of the full 65535. The ellipses are 70 wide and 42 apart, so neighbours
    // overlap by 28 and the colors mix there.
    color.Alpha = 40000;
    canvas.Brush().Color = color;
    canvas.Ellipse({x, top, x + 70, top + 70});
    x += 42;
  }
  // The loop in main resets font, pen and brush between topics but not the drawing mode or the
  // clipping, so both are restored here.
  canvas.DrawingMode = dmOpaque;

  canvas.Clipping = true;
  canvas.ClipRect = {474, top, 544, top + 70};
  // The ellipse reaches 5 beyond the clipping square on each side, so its edges are cut flat.
  canvas.Ellipse({469, top - 5, 549, top + 75});
  canvas.Clipping = false;
}

// All of this needs the shadow.
void DrawByReadingThePage(TPDFCanvas& canvas, int top) {
  canvas.Brush().Style = bsClear;
  canvas.Ellipse({50, top, 140, top + 70});
  canvas.Ellipse({100, top, 190, top + 70});
  canvas.Brush() = {.Color = Amber};
  // The point lies where the two outlines overlap, between 100 and 140, so only that lens is
  // filled.
  canvas.FloodFill(120, top + 35);
  canvas.Brush() = {.Color = Coral, .Style = bsDiagonalCross};
  // This fill spreads until it meets Navy, the color of the pen that main sets before each topic.
  // Changing that pen would let it run past the outline.
  canvas.FloodFill(70, top + 35, Navy, flBorder);

  canvas.GradientFill({240, top, 340, top + 70}, Sky, Navy, gdVertical);
  canvas.Pen() = {.Color = Amber, .Width = 16, .Mode = pmXor};
  canvas.Line(220, top + 55, 360, top + 15);
  // The source is the page itself, a little wider than the gradient, so the ends of the xor line
  // are copied along.
  canvas.CopyRect(394, top, canvas, {210, top, 360, top + 70});
}

void DrawText(TPDFCanvas& canvas, int top) {
  int y = top + 14;
  for (const char* name : {"sans", "serif", "mono"}) {
    int x = 50;
    for (const auto& [font, text] : {std::pair{TKivFont{}, "Größe € "},
                                     {{.Bold = true}, "bold "},
                                     {{.Italic = true}, "italic "},
                                     {{.Underline = true}, "underlined"},
                                     {{.Color = Coral, .StrikeThrough = true}, "struck"}}) {
      canvas.Font() = font;
      // Name and size come after the whole font is assigned, as that would reset them, and before
      // the width is measured, as the next x depends on it.
      canvas.Font().Name = name;
      canvas.Font().Size = 14;
      canvas.TextOut(x, y, text);
      x += canvas.GetTextWidth(text) + 4;
    }
    y += canvas.GetTextHeight("") + 12;
  }
  for (int angle = 0; angle <= 1800; angle += 450) {
    canvas.Font() = {.Color = Navy, .Orientation = angle};
    // All five texts start at the same point; the leading spaces keep their visible parts from
    // covering each other there.
    canvas.TextOut(480, top + 62, "        turned text");
  }
}

// A title and the function that draws below it. A function should stay within about 70 units from
// top, which the spacing in main allows for.
struct TTopic {
  const char* Title;
  void (*Draw)(TPDFCanvas& canvas, int top);
};

constexpr TTopic Topics[] = {
    {"Pens, caps and joins", DrawPens},
    {"Shapes", DrawShapes},
    {"Brushes", DrawBrushes},
    {"Gradients, images, alpha and clipping", DrawColors},
    {"Flood fills, an xor pen and a copy", DrawByReadingThePage},
    {"Text", DrawText},
};

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 2) throw EError("Usage: pdf_drawing OUT.pdf");
  // Declared before the canvas that draws into it, so it is destroyed after it.
  TPDFDocument document;
  TPDFCanvas canvas(document, &document.AddPage());
  // Turned on before anything is drawn, because the flood fills, the xor pen and the copy read
  // back what is already on the page.
  canvas.SetShadow(true);

  int y = 60;
  for (const TTopic& topic : Topics) {
    // Each topic starts from the same pen and brush, whatever the one before has set.
    canvas.Font() = {.Size = 13, .Color = Navy, .Bold = true};
    canvas.TextOut(50, y, topic.Title);
    canvas.Pen() = {.Color = Navy, .Width = 2};
    canvas.Brush() = {};
    topic.Draw(canvas, y + 16);
    // With six topics the last title is at 60 + 5 * 125 = 685 and its drawing starts at 701.
    y += 125;
  }
  document.SaveToFile(argv[1]);
} catch (const std::exception& error) {
  // The handler covers the whole body of main, so a wrong number of arguments and a failed save
  // end the same way: a message on stderr and status 1.
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
