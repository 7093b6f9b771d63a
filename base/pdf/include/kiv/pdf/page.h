// Pages and forms, and the drawing operations that they share.

#pragma once

#include <array>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <kiv/pdf/kivunitofmeasure.h>
#include <kiv/pdf/types.h>

namespace kiv {

class TPDFDocument;

enum TPDFResourceKind : uint8_t { prkGraphicsState, prkShading, prkPattern, prkFont, prkImage, prkForm };

// A content stream (ISO 32000-1, sections 8 and 9), to which each call appends its operators.
//
// Positions and lengths are in the unit of measure; y runs upwards from the bottom of the paper unless the
// document has poPageOriginAtTop. Numbers are written in single precision; NaN counts as 0 and what is too
// large as the largest. The number of a resource that the document lacks raises EPDF and writes nothing.
class TPDFContent {
 public:
  TPDFContent(const TPDFContent&) = delete;
  TPDFContent& operator=(const TPDFContent&) = delete;

  const TPDFPaper& Paper() const { return FPaper; }
  void SetPaper(const TPDFPaper& paper) { FPaper = paper; }

  // Points unless changed. A pixel is a point here: no resolution is applied.
  TUnitOfMeasure UnitOfMeasure() const { return FUnit; }
  void SetUnitOfMeasure(TUnitOfMeasure unit);

  // A position as it is written: in points, upwards from the bottom left corner.
  TPDFPoint ToPageSpace(double x, double y) const;

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CubicCurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void ClosePath();

  // Each of these uses up the path. Those without a rule in their name go by non-zero winding.
  void FillPath();
  void FillEvenOddPath();
  void StrokePath();
  void ClipPath();
  void ClipPathEvenOdd();

  // See also TPDFGraphicsScope. Popping an empty stack raises EPDF; saving closes what is still open.
  void PushGraphicsStack();
  void PopGraphicsStack();
  int GraphicsStackDepth() const { return FDepth; }

  // The matrix is written as it is, whatever the unit and origin.
  void ConcatMatrix(const TPDFMatrix& matrix);

  void SetFillColor(TPDFColor color);
  void SetStrokeColor(TPDFColor color);
  void SetPatternFill(int pattern);
  void SetPatternStroke(int pattern);
  void SetGraphicsState(int state);

  // Width 0 is the thinnest line that the device can draw.
  void SetLineWidth(double width);
  void SetLineCapStyle(TPDFLineCapStyle cap);
  void SetLineJoinStyle(TPDFLineJoinStyle join);
  void SetMiterLimit(double limit);

  // Lengths that are on and off in turn. None, a negative one or only zeros give a solid line. The phase may
  // be negative.
  void SetDashPattern(std::span<const float> lengths, double phase);

  // Fills the whole clip.
  void PaintShading(int shading);
  void DrawForm(int form);

  // Draws an image into the unit square, or with its lower left corner at (x, y).
  void DrawImageXObject(int image);
  void DrawImage(double x, double y, double width, double height, int image);

  // Chooses the font of WriteText, with its size in points. The graphics stack does not restore it.
  void SetFont(int font, double size);

  // Writes UTF-8 text in the fill colour, on a baseline that starts at (x, y) and is turned
  // counter-clockwise. Raises EPDF if no font was chosen.
  void WriteText(double x, double y, std::string_view text, double degrees = 0);

  // Appends operators unchecked. They must end in white space and leave the graphics stack as it was.
  void WriteRaw(std::string_view operators);

  // The operators so far, and the numbers of the resources that they name.
  const std::string& Operators() const { return FOperators; }
  const std::set<int>& UsedResources(TPDFResourceKind kind) const { return FUsed[kind]; }

 protected:
  explicit TPDFContent(TPDFDocument& document) : FDocument(document) {}
  ~TPDFContent() = default;

 private:
  void WriteOperator(std::initializer_list<double> operands, std::string_view name);
  void WriteColor(TPDFColor color, std::string_view name);
  std::string UseResource(TPDFResourceKind kind, int number);

  TPDFDocument& FDocument;
  TPDFPaper FPaper;
  TUnitOfMeasure FUnit = uomPoints;
  double FPointsPerUnit = 1;
  int FDepth = 0;
  int FFont = -1;
  double FFontSize = 0;
  std::string FOperators;
  std::array<std::set<int>, prkForm + 1> FUsed;
};

// Made by TPDFDocument::AddPage.
class TPDFPage final : public TPDFContent {
 private:
  friend class TPDFDocument;
  explicit TPDFPage(TPDFDocument& document) : TPDFContent(document) {}
};

// Content that is drawn as one transparency group, or serves as a soft mask. Made by TPDFDocument::AddForm.
// Its paper reaches to the top right corner of its box.
class TPDFForm final : public TPDFContent {
 public:
  // For DrawForm and TPDFGraphicsState::SoftMaskForm.
  int Number() const { return FNumber; }

  TPDFDimensions Box;     // Nothing shows outside it.
  bool Isolated = false;  // Blend modes inside it do not see what lies below it.

 private:
  friend class TPDFDocument;
  TPDFForm(TPDFDocument& document, int number, const TPDFDimensions& box);

  int FNumber;
};

// Pushes the graphics stack, and pops it back to where it was when the scope is left by any way.
class [[nodiscard]] TPDFGraphicsScope {
 public:
  explicit TPDFGraphicsScope(TPDFContent& content);
  TPDFGraphicsScope(const TPDFGraphicsScope&) = delete;
  TPDFGraphicsScope& operator=(const TPDFGraphicsScope&) = delete;
  ~TPDFGraphicsScope();

 private:
  TPDFContent& FContent;
  int FDepth;
};

}  // namespace kiv
