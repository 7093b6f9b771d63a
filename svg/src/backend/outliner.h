#pragma once

#include <kivsvg/geom.h>
#include <kivsvg/limits.h>

namespace kivsvg {

// Turns what a path or its stroke covers into polygons in pixels. The result lasts until the next call.
class TOutliner {
 public:
  const TSVGPolyPath& Interior(const TSVGPath& path, const TSVGMatrix& matrix) {
    Flatten(path, matrix);
    FFlat.Transform(matrix);
    return FFlat;
  }

  // To be filled by the non-zero rule. A stroke of more than MaxStrokeCorners is empty: each corner becomes
  // polygons of its own, and they would take memory without bound.
  const TSVGPolyPath& Stroke(const TSVGPath& path, const TSVGMatrix& matrix, const TSVGPen& pen) {
    const double tolerance = Flatten(path, matrix);
    FStroke.Clear();
    if (FFlat.TotalPointCount() > MaxStrokeCorners) return FStroke;
    if (pen.IsDashed()) FDashes.BuildDashes(FFlat, pen.Dashes, pen.DashOffset);
    FStroke.BuildStroke(pen.IsDashed() ? FDashes : FFlat, pen, tolerance);
    FStroke.Transform(matrix);
    return FStroke;
  }

  // Of the last path itself, in user units.
  const TSVGRect& PathBounds() const { return FBounds; }

 private:
  // Returns the tolerance in user units.
  double Flatten(const TSVGPath& path, const TSVGMatrix& matrix) {
    const double scale = matrix.MaxScale();
    const double tolerance = scale > 0 ? SVGDefaultTolerance / scale : 0;
    FFlat.Clear();
    if (scale > 0) FFlat.Flatten(path, {}, tolerance);
    FBounds = FFlat.Bounds();
    return tolerance;
  }

  TSVGPolyPath FFlat;
  TSVGPolyPath FDashes;
  TSVGPolyPath FStroke;
  TSVGRect FBounds;
};

}  // namespace kivsvg
