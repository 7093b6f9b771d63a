/*
 * Builds a path as a list of moves, lines, cubic curves and closes, while tracking the current
 * point and the start of the subpath. Lines, curves and closes go through Continue, which demands
 * a current point before it changes anything.
 */
#include <kivsvg/types/segments.h>

#include <kiv/core/format.h>
#include <kivsvg/strings.h>
#include <kivsvg/types/basics.h>

namespace kivsvg {

std::string TSVGPathSegment::ToString() const {
  static constexpr const char* KindNames[] = {"moveto", "lineto", "cubicto", "close"};
  std::string text = KindNames[Kind];
  for (int i = 0; i < PointCount(); ++i) text += " " + Points[i].ToString();
  return text;
}

void TSVGPath::MoveTo(TSVGPoint point) {
  FSegments.push_back({skMoveTo, {point}});
  FCurrentPoint = FStartPoint = point;
}

void TSVGPath::LineTo(TSVGPoint end) { Continue({skLineTo, {end}}, end); }

void TSVGPath::CubicTo(TSVGPoint control1, TSVGPoint control2, TSVGPoint end) {
  Continue({skCubicTo, {control1, control2, end}}, end);
}

void TSVGPath::QuadTo(TSVGPoint control, TSVGPoint end) {
  // The same curve as a cubic: from 0, 0 with control 3, 3 and end 6, 0 the controls become 2, 2
  // and 4, 2.
  CubicTo(FCurrentPoint + (control - FCurrentPoint) * (2.0 / 3), end + (control - end) * (2.0 / 3), end);
}

// Drawing after this goes on from the start of the subpath.
void TSVGPath::Close() { Continue({skClose, {}}, FStartPoint); }

void TSVGPath::Continue(const TSVGPathSegment& segment, TSVGPoint end) {
  if (!HasCurrentPoint()) throw ESVGError(SErrSegmentBeforeMoveTo);
  FSegments.push_back(segment);
  FCurrentPoint = end;
}

void TSVGPath::Append(const TSVGPath& other, const TSVGMatrix& matrix) {
  if (other.IsEmpty()) return;
  // By index, since `other` may be this path.
  for (size_t index = 0, count = other.FSegments.size(); index < count; ++index) {
    // A copy, since push_back may move the storage of this path and a reference into it would
    // dangle.
    TSVGPathSegment segment = other.FSegments[index];
    for (int i = 0; i < segment.PointCount(); ++i) segment.Points[i] = matrix.Transform(segment.Points[i]);
    FSegments.push_back(segment);
  }
  FCurrentPoint = matrix.Transform(other.FCurrentPoint);
  FStartPoint = matrix.Transform(other.FStartPoint);
}

void TSVGPath::Clear() {
  FSegments.clear();
  FCurrentPoint = FStartPoint = {};
}

const TSVGPathSegment& TSVGPath::GetSegment(int index) const {
  if (index < 0 || index >= Count()) throw ESVGError(kiv::Format(SErrSegmentIndexOutOfRange, index));
  return FSegments[index];
}

TSVGRect TSVGPath::ControlBounds() const {
  TSVGRect bounds;
  for (const TSVGPathSegment& segment : FSegments) {
    // Control points enclose their curve, so the result may be larger than the drawn shape but not
    // smaller.
    for (int i = 0; i < segment.PointCount(); ++i) bounds.Include(segment.Points[i]);
  }
  return bounds;
}

}  // namespace kivsvg
