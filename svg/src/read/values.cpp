/*
 * Parses the text of SVG attributes into numbers, lengths, points, matrices and boxes. TSVGScanner
 * moves through the text while the functions check what it finds. Numbers, lengths, matrices and
 * aspect ratios are assigned only on success, so that a caller's default survives bad text, and
 * the Read methods that ignore the parse result depend on this. Lists are emptied on an error
 * instead, except that a point list keeps what came before it.
 */
#include <kivsvg/read/values.h>

#include <algorithm>
#include <optional>

#include <kivsvg/types/scanner.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

// All or nothing: one bad item empties the list. Empty text succeeds with an empty list, unlike in
// TryStrToSVGPointList.
template <class T, class TScanItem>
bool TryScanList(std::string_view text, std::vector<T>& list, TScanItem scanItem) {
  list.clear();
  TSVGScanner scanner(text);
  for (scanner.SkipWsp(); !scanner.AtEnd(); scanner.SkipWspComma()) {
    if (!scanItem(scanner, list.emplace_back())) {
      list.clear();
      return false;
    }
  }
  return true;
}

bool ScanLength(TSVGScanner& scanner, TSVGLength& length) {
  return scanner.ScanNumber(length.Value) &&
         TryKeyword(scanner.SkipChar('%') ? "%" : scanner.ScanName(), SVGLengthUnitNames, length.LengthUnit);
}

bool ScanTransformArguments(TSVGScanner& scanner, TSVGDoubleArray& arguments) {
  arguments.clear();
  scanner.SkipWsp();
  if (!scanner.SkipChar('(')) return false;
  // Stops at the first thing that is no number, which then has to be the closing parenthesis.
  for (double value = 0; scanner.ScanListNumber(value);) arguments.push_back(value);
  return scanner.SkipChar(')');
}

std::optional<TSVGMatrix> BuildTransform(std::string_view name, const TSVGDoubleArray& v) {
  // The count has to fit as well: rotate(45 10) has neither 1 argument nor 3 and is refused.
  const auto is = [&](std::string_view wanted, size_t count) { return name == wanted && v.size() == count; };
  if (is("matrix", 6)) return TSVGMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  if (is("translate", 1)) return TSVGMatrix::Translation(v[0], 0);
  if (is("translate", 2)) return TSVGMatrix::Translation(v[0], v[1]);
  // With one argument front and back are the same element, so scale(2) scales both axes by 2.
  if (is("scale", 1) || is("scale", 2)) return TSVGMatrix::Scaling(v.front(), v.back());
  if (is("rotate", 1)) return TSVGMatrix::Rotation(v[0]);
  if (is("rotate", 3)) return TSVGMatrix::RotationAbout(v[0], v[1], v[2]);
  if (is("skewX", 1)) return TSVGMatrix::SkewingX(v[0]);
  if (is("skewY", 1)) return TSVGMatrix::SkewingY(v[0]);
  return std::nullopt;
}

}  // namespace

bool TryStrToSVGNumber(std::string_view text, double& value) {
  TSVGScanner scanner(text);
  double number = 0;
  scanner.SkipWsp();
  if (!scanner.ScanNumber(number)) return false;
  scanner.SkipWsp();
  if (scanner.AtEnd()) value = number;
  return scanner.AtEnd();
}

bool TryStrToSVGNumberList(std::string_view text, TSVGDoubleArray& list) {
  return TryScanList(text, list,
                     [](TSVGScanner& scanner, double& value) { return scanner.ScanNumber(value); });
}

bool TryStrToSVGLengthList(std::string_view text, TSVGLengthArray& list) {
  return TryScanList(text, list, ScanLength);
}

bool TryStrToSVGPointList(std::string_view text, TSVGPointArray& points) {
  points.clear();
  TSVGScanner scanner(text);
  scanner.SkipWsp();
  // An error ends the list but keeps the points before it: "1,2 3,4 5" gives (1,2) and (3,4), and
  // the lone 5 is dropped.
  for (TSVGPoint point; scanner.ScanNumber(point.X) && scanner.ScanListNumber(point.Y);
       scanner.SkipWspComma()) {
    points.push_back(point);
  }
  return !points.empty();
}

bool TSVGLengthReadHelper::TryParse(TSVGLength& length, std::string_view text) {
  TSVGScanner scanner(text);
  TSVGLength parsed;
  scanner.SkipWsp();
  // Everything after the number has to be the unit, so "10px 5" fails.
  if (!scanner.ScanNumber(parsed.Value) ||
      !TryKeyword(scanner.Rest(), SVGLengthUnitNames, parsed.LengthUnit)) {
    return false;
  }
  length = parsed;
  return true;
}

bool TSVGMatrixReadHelper::TryParse(TSVGMatrix& matrix, std::string_view text) {
  TSVGScanner scanner(text);
  TSVGMatrix total;
  TSVGDoubleArray arguments;
  for (scanner.SkipWspComma(); !scanner.AtEnd(); scanner.SkipWspComma()) {
    const std::string_view name = scanner.ScanName();
    if (!ScanTransformArguments(scanner, arguments)) return false;
    const auto step = BuildTransform(name, arguments);
    if (!step) return false;
    // The last function acts first: translate(10) scale(2) takes x = 1 to 2 and then to 12.
    total = step->Compose(total);
  }
  matrix = total;
  return true;
}

TSVGMatrix TSVGMatrixReadHelper::ReadAttributeNamed(const TSVGElement& element, std::string_view name) {
  TSVGMatrix matrix;
  // Bad or absent text leaves the matrix as constructed.
  TryParse(matrix, element.GetAttribute(name));
  return matrix;
}

bool TSVGRectReadHelper::TryParseViewBox(TSVGRect& rect, std::string_view text) {
  TSVGDoubleArray v;
  // The count is tested before the elements are read. A width or height of 0 passes, a negative
  // one fails.
  const bool valid = TryStrToSVGNumberList(text, v) && v.size() == 4 && v[2] >= 0 && v[3] >= 0;
  rect = valid ? TSVGRect::CreateSize(v[0], v[1], v[2], v[3]) : TSVGRect::Empty();
  return valid;
}

bool TSVGPreserveAspectRatioReadHelper::TryParse(TSVGPreserveAspectRatio& ratio, std::string_view text) {
  const auto nextWord = [&] { return NextWord(text, WhiteSpace); };
  TSVGPreserveAspectRatio parsed;
  std::string_view word = nextWord();
  // A leading "defer" is skipped and leaves no trace in the result.
  if (kiv::SameText(word, "defer")) word = nextWord();
  if (!TryExactKeyword(word, SVGAspectAlignNames, parsed.Align)) return false;
  word = nextWord();
  if (!word.empty() && !TryExactKeyword(word, SVGMeetOrSliceNames, parsed.MeetOrSlice)) return false;
  // A third word makes the whole text invalid, and `ratio` stays as it was.
  if (!nextWord().empty()) return false;
  ratio = parsed;
  return true;
}

TSVGPreserveAspectRatio TSVGPreserveAspectRatioReadHelper::ReadAttribute(const TSVGElement& element) {
  TSVGPreserveAspectRatio ratio;
  TryParse(ratio, element.GetAttribute("preserveAspectRatio"));
  return ratio;
}

}  // namespace kivsvg
