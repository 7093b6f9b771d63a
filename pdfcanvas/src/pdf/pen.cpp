#include <bit>

#include <kiv/pdfcanvas/kivpdfcanvas.h>

#include "pdf/color.h"

namespace kiv {
namespace {

// By TKivEndCap and TKivJoinStyle.
constexpr TPDFLineCapStyle LineCaps[] = {plcsRoundCap, plcsProjectingSquareCap, plcsButtCap};
constexpr TPDFLineJoinStyle LineJoins[] = {pljsRoundJoin, pljsBevelJoin, pljsMiterJoin};

struct TDashes {
  std::vector<float> Lengths;
  int Phase = 0;
};

// The runs of one period of a pattern that is not solid, starting with the first whole dash.
TDashes PatternDash(uint32_t pattern) {
  if (pattern == 0) return {{0, 1}};
  int period = 1;
  while (std::rotl(pattern, period) != pattern) period *= 2;
  const int start = std::countl_zero(pattern & ~std::rotr(pattern, 1));

  TDashes dashes{.Phase = (period - start % period) % period};
  for (int position = 0; position < period;) {
    const uint32_t rest = std::rotl(pattern, start + position);
    const int length = std::max(std::countl_one(rest), std::countl_zero(rest));
    dashes.Lengths.push_back(static_cast<float>(length));
    position += length;
  }
  return dashes;
}

}  // namespace

void TPDFCanvas::StrokeShape(const TKivPath& path) {
  if (Pen().Mode == pmNop) return;
  const TPDFGraphicsScope scope(*FPage);
  SetShapeState(
      {.StrokeAlpha = Pen().Color.Alpha, .BlendMode = Pen().Mode == pmInvert ? pbmDifference : pbmNormal});
  SetPenState();
  WritePath(path);
  FPage->StrokePath();
}

void TPDFCanvas::SetPenState() {
  const TKivPen& pen = Pen();
  // Over black, pmInvert gives white, and the difference from white is the inverse.
  FPage->SetStrokeColor(canvas::ARGB(PenModeColor(pen.Mode, pen.Color, colBlack)));
  FPage->SetLineWidth(pen.Width);
  FPage->SetLineJoinStyle(LineJoins[pen.JoinStyle]);
  if (pen.StylePattern() == SolidPenPattern) return FPage->SetLineCapStyle(LineCaps[pen.EndCap]);

  const TDashes dashes = PatternDash(pen.StylePattern());
  FPage->SetLineCapStyle(plcsButtCap);
  FPage->SetDashPattern(dashes.Lengths, dashes.Phase);
}

}  // namespace kiv
