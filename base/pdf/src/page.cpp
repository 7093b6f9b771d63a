/*
 * Builds the operators of a PDF content stream as text in FOperators. Positions given to the
 * drawing methods pass through ToPageSpace, and resources through UseResource, which checks the
 * number and records its use. State is shared between calls: the unit, the chosen font and the
 * depth of the graphics stack, which TPDFGraphicsScope brings back to where it was. A path is
 * built first and then ended by a fill, stroke or clip.
 */
#include <kiv/pdf/page.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include <kiv/core/text.h>
#include <kiv/pdf/document.h>

#include "font.h"
#include "syntax.h"

namespace kiv {
namespace {

// Keeps right angles exact: the cosine of 90 degrees comes out as 6e-17.
double WithoutNoise(double value) { return std::abs(value) < 1e-12 ? 0 : value; }

}  // namespace

void TPDFContent::SetUnitOfMeasure(TUnitOfMeasure unit) {
  FUnit = unit;
  // A pixel counts as one point. For other units the two factors describe the same length: with
  // 7200 for points and 100 for a unit, that unit is 72 points.
  FPointsPerUnit = unit == uomPixels ? 1 : static_cast<double>(InchFactor[uomPoints]) / InchFactor[unit];
}

// With the origin at the top, y is turned over after scaling: 100 points down a paper 842 high
// becomes 742. This is for positions only; lengths are just multiplied by FPointsPerUnit.
TPDFPoint TPDFContent::ToPageSpace(double x, double y) const {
  y *= FPointsPerUnit;
  return {x * FPointsPerUnit, FDocument.Options.Contains(poPageOriginAtTop) ? FPaper.Height - y : y};
}

void TPDFContent::MoveTo(double x, double y) {
  const TPDFPoint point = ToPageSpace(x, y);
  WriteOperator({point.X, point.Y}, "m");
}

void TPDFContent::LineTo(double x, double y) {
  const TPDFPoint point = ToPageSpace(x, y);
  WriteOperator({point.X, point.Y}, "l");
}

void TPDFContent::CubicCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  const TPDFPoint first = ToPageSpace(x1, y1);
  const TPDFPoint second = ToPageSpace(x2, y2);
  const TPDFPoint end = ToPageSpace(x3, y3);
  WriteOperator({first.X, first.Y, second.X, second.Y, end.X, end.Y}, "c");
}

void TPDFContent::ClosePath() { WriteRaw("h\n"); }
void TPDFContent::FillPath() { WriteRaw("f\n"); }
void TPDFContent::FillEvenOddPath() { WriteRaw("f*\n"); }
void TPDFContent::StrokePath() { WriteRaw("S\n"); }
// W only marks the path for clipping, and n then ends it without painting.
void TPDFContent::ClipPath() { WriteRaw("W n\n"); }
void TPDFContent::ClipPathEvenOdd() { WriteRaw("W* n\n"); }

void TPDFContent::PushGraphicsStack() {
  WriteRaw("q\n");
  ++FDepth;
}

void TPDFContent::PopGraphicsStack() {
  // Tested before writing, so a surplus call leaves the operators as they were.
  if (FDepth == 0) throw EPDF("The PDF graphics stack is empty");
  WriteRaw("Q\n");
  --FDepth;
}

// The matrix goes out as given: its offsets are neither scaled to the unit nor turned over.
void TPDFContent::ConcatMatrix(const TPDFMatrix& matrix) {
  WriteOperator({matrix.A, matrix.B, matrix.C, matrix.D, matrix.E, matrix.F}, "cm");
}

void TPDFContent::SetFillColor(TPDFColor color) { WriteColor(color, "rg\n"); }
void TPDFContent::SetStrokeColor(TPDFColor color) { WriteColor(color, "RG\n"); }

void TPDFContent::SetPatternFill(int pattern) {
  // The colour space has to be set to Pattern before scn can take a pattern's name.
  WriteRaw(Concat("/Pattern cs ", UseResource(prkPattern, pattern), " scn\n"));
}

void TPDFContent::SetPatternStroke(int pattern) {
  WriteRaw(Concat("/Pattern CS ", UseResource(prkPattern, pattern), " SCN\n"));
}

void TPDFContent::SetGraphicsState(int state) { WriteRaw(UseResource(prkGraphicsState, state) + " gs\n"); }

// A width of 0 is valid in PDF and means the thinnest line of the device, so negative widths
// become that.
void TPDFContent::SetLineWidth(double width) { WriteOperator({std::max(0.0, width) * FPointsPerUnit}, "w"); }
void TPDFContent::SetLineCapStyle(TPDFLineCapStyle cap) { WriteOperator({static_cast<double>(cap)}, "J"); }
void TPDFContent::SetMiterLimit(double limit) { WriteOperator({std::max(1.0, limit)}, "M"); }

void TPDFContent::SetLineJoinStyle(TPDFLineJoinStyle join) {
  WriteOperator({static_cast<double>(join)}, "j");
}

void TPDFContent::SetDashPattern(std::span<const float> lengths, double phase) {
  // An odd number of lengths repeats only after two rounds.
  const double period = std::accumulate(lengths.begin(), lengths.end(), 0.0) * (lengths.size() % 2 ? 2 : 1);
  // An empty list has a period of 0 and returns here before its minimum is asked for, which needs
  // an element. Lengths that are all zero, or include a negative one, also give a solid line.
  if (!(period > 0) || std::ranges::min(lengths) < 0) return WriteRaw("[] 0 d\n");
  // Moves a negative phase by whole periods to the same spot in the pattern: with lengths 3 and 2,
  // a phase of -7 becomes -2 + 5 = 3.
  if (phase < 0) phase = std::fmod(phase, period) + period;

  std::vector<double> points;
  for (const float length : lengths) points.push_back(length * FPointsPerUnit);
  WriteRaw(pdf::Array(points) + ' ');
  WriteOperator({phase * FPointsPerUnit}, "d");
}

void TPDFContent::PaintShading(int shading) { WriteRaw(UseResource(prkShading, shading) + " sh\n"); }
void TPDFContent::DrawForm(int form) { WriteRaw(UseResource(prkForm, form) + " Do\n"); }
void TPDFContent::DrawImageXObject(int image) { WriteRaw(UseResource(prkImage, image) + " Do\n"); }

void TPDFContent::DrawImage(double x, double y, double width, double height, int image) {
  // Checked before the scope opens, so that a wrong number writes nothing.
  FDocument.CheckResource(prkImage, image);
  const TPDFPoint corner = ToPageSpace(x, y);
  const TPDFGraphicsScope scope(*this);
  // An image fills the unit square, so the matrix stretches it to its size with the lower left
  // corner at (x, y), even when y is measured from the top.
  ConcatMatrix({width * FPointsPerUnit, 0, 0, height * FPointsPerUnit, corner.X, corner.Y});
  DrawImageXObject(image);
}

// Writes no operator; WriteText sets the font inside each text object. The size is in points
// whatever the unit.
void TPDFContent::SetFont(int font, double size) {
  FDocument.CheckResource(prkFont, font);
  FFont = font;
  FFontSize = size;
}

void TPDFContent::WriteText(double x, double y, std::string_view text, double degrees) {
  if (FFont < 0) throw EPDF("No font was chosen for the PDF text");
  // Besides giving the string, this lets the font note the characters that it must later describe.
  const std::string encoded = FDocument.FFonts[FFont]->Encode(text);
  const TPDFPoint start = ToPageSpace(x, y);
  const double radians = degrees * std::numbers::pi / 180;
  const double cosine = WithoutNoise(std::cos(radians));
  const double sine = WithoutNoise(std::sin(radians));

  WriteRaw(Concat("BT\n", UseResource(prkFont, FFont), " "));
  WriteOperator({FFontSize}, "Tf");
  // Turns the text counterclockwise about its start: 90 degrees gives 0 1 -1 0.
  WriteOperator({cosine, sine, -sine, cosine, start.X, start.Y}, "Tm");
  WriteRaw(Concat(encoded, " Tj\nET\n"));
}

void TPDFContent::WriteRaw(std::string_view operators) { FOperators += operators; }

// PDF puts operands before the operator: 10 and 20 with "m" give "10 20 m" and a line break.
void TPDFContent::WriteOperator(std::initializer_list<double> operands, std::string_view name) {
  for (const double operand : operands) {
    pdf::AppendNumber(FOperators, operand);
    FOperators += ' ';
  }
  FOperators += name;
  FOperators += '\n';
}

// Red, green and blue are taken from the high byte down. Unlike in WriteOperator, `name` brings
// its own line break.
void TPDFContent::WriteColor(TPDFColor color, std::string_view name) {
  for (const int shift : {16, 8, 0}) {
    FOperators += pdf::ColorComponent(color, shift);
    FOperators += ' ';
  }
  FOperators += name;
}

std::string TPDFContent::UseResource(TPDFResourceKind kind, int number) {
  FDocument.CheckResource(kind, number);
  FUsed[kind].insert(number);
  return pdf::ResourceName(kind, number);
}

TPDFForm::TPDFForm(TPDFDocument& document, int number, const TPDFDimensions& box)
    : TPDFContent(document), Box(box), FNumber(number) {
  // With the origin at the top, y = 0 therefore falls on the upper edge of the box.
  SetPaper({box.Right, box.Top});
}

// The depth is taken before the push, so the destructor closes this level and any left open inside
// it.
TPDFGraphicsScope::TPDFGraphicsScope(TPDFContent& content)
    : FContent(content), FDepth(content.GraphicsStackDepth()) {
  content.PushGraphicsStack();
}

TPDFGraphicsScope::~TPDFGraphicsScope() {
  try {
    while (FContent.GraphicsStackDepth() > FDepth) FContent.PopGraphicsStack();
  } catch (const std::bad_alloc&) {
    // The level stays open and counted, so an outer scope or saving closes it.
  }
}

}  // namespace kiv
