/*
 * Measures and writes text on a PDF canvas, working from the canvas's current font at each call.
 * CanvasFont turns the font's name into a font of the document, and the measuring methods and
 * DoTextOut all go through it, so widths agree with what is written. DoTextOut sets the fill
 * colour before the text, and DecorateText relies on that colour for its bars.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include <kiv/core/arithmetic.h>
#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/pdfcanvas/kivpdfcanvas.h>

#include "pdf/canvasfont.h"
#include "pdf/color.h"

namespace kiv {
namespace {

constexpr int DefaultFontSize = 10;
constexpr std::string_view FontFileExtensions[] = {".ttf", ".otf", ".ttc", ".otc"};

std::string Num(double value) { return FloatToDecimal(value, 3); }

// Such a name must be read, or raise: another font would lose what the text needs.
bool NamesFontFile(std::string_view name) {
  // A slash is enough, whatever the extension.
  if (name.find('/') != name.npos) return true;
  const std::string_view extension = ExtractFileExt(FontFileAndFace(name).first);
  return std::ranges::any_of(FontFileExtensions,
                             [&](std::string_view known) { return SameText(extension, known); });
}

}  // namespace

const TPDFCanvasFont& TPDFCanvas::CanvasFont() {
  // The font is built before it is stored, so one that raises leaves no entry behind. The size is
  // no part of the key: one entry serves all sizes.
  const auto cached = [&](std::string_view key, const auto& source) -> const TPDFCanvasFont& {
    if (const auto* font = FindValue(FFontList, key)) return **font;
    return *FFontList.emplace(key, std::make_unique<TPDFCanvasFont>(FDocument, source)).first->second;
  };
  if (NamesFontFile(Font().Name)) return cached(Font().Name, Font().Name);
  // The key is the name of the core font that was found, so different font names that lead to the
  // same one share an entry.
  const TCoreFont& core = CoreFontFor(Font());
  return cached(core.Name, core);
}

// Sizes of zero or below count as unset and give 10.
int TPDFCanvas::FontSize() { return Font().Size < 1 ? DefaultFontSize : Font().Size; }

int TPDFCanvas::DoGetTextWidth(std::string_view text) {
  return Round(CanvasFont().TextPoints(text, FontSize()));
}
TKivTextMetric TPDFCanvas::DoGetTextMetrics() { return CanvasFont().Metrics(FontSize()); }

void TPDFCanvas::DoTextOut(int x, int y, std::string_view text) {
  TPDFPage& page = NeedPage();
  const TPDFCanvasFont& font = CanvasFont();
  const TPDFGraphicsScope scope(page);
  SetShapeState({.FillAlpha = Font().Color.Alpha});
  page.SetFillColor(canvas::ARGB(Font().Color));
  page.SetFont(font.DocFontIndex(), FontSize());
  // Orientation counts tenths of a degree: 900 writes at 90 degrees.
  page.WriteText(x, PageY(y), text, Font().Orientation / 10.0);
  if (Font().Underline || Font().StrikeThrough) DecorateText(font, ToPageSpace(x, y), text);
}

// Draws the lines as bars, in a space that starts and turns with the text.
void TPDFCanvas::DecorateText(const TPDFCanvasFont& font, TPDFPoint start, std::string_view text) {
  const TCoreFont& metrics = font.CoreFont();
  // Font metrics are in thousandths of the font size. At size 10, a thickness of 50 becomes 0.5,
  // and a bar around -100 starts at (-100 - 25) * 0.01 = -1.25.
  const double scale = FontSize() / 1000.0;
  const auto barAround = [&](double middle) {
    return Format("0 %s %s %s re f\r\n", Num((middle - metrics.UnderlineThickness / 2.0) * scale),
                  Num(font.TextPoints(text, FontSize())), Num(metrics.UnderlineThickness * scale));
  };

  // Tenths of a degree to radians: 900 gives half of pi.
  const double angle = Font().Orientation * std::numbers::pi / 1800;
  std::string operators = Format("q %s %s %s %s %s %s cm\r\n", Num(std::cos(angle)), Num(std::sin(angle)),
                                 Num(-std::sin(angle)), Num(std::cos(angle)), Num(start.X), Num(start.Y));
  if (Font().Underline) operators += barAround(metrics.UnderlinePosition);
  // Half the height of a lowercase x puts the bar through the middle of small letters.
  if (Font().StrikeThrough) operators += barAround(metrics.XHeight / 2.0);
  // The Q ends the turned space opened by q, so later output is not moved by it.
  FPage->WriteRaw(operators + "Q\r\n");
}

}  // namespace kiv
