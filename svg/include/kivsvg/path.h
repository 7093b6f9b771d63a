// Filling a TSVGPath from path data and from the basic shapes.

#pragma once

#include <span>
#include <string>
#include <string_view>

#include <kivsvg/types/segments.h>

namespace kivsvg {

struct TSVGPathHelper {
  // Replaces the path by that of a `d` attribute. False on an error; the segments before it are kept, unless
  // there are more than MaxPathSegments, which leave the path empty.
  static bool TryParse(TSVGPath& path, std::string_view data);

  // Appends an elliptical arc as up to four cubics. The path must have a current point.
  static void ArcTo(TSVGPath& path, double rx, double ry, double xAxisRotation, bool largeArc, bool sweep,
                    double x, double y);

  // These append nothing for a shape without a size. A negative corner radius is one that was not given.
  static void AddRect(TSVGPath& path, double x, double y, double width, double height, double rx = -1,
                      double ry = -1);
  static void AddCircle(TSVGPath& path, double cx, double cy, double r);
  static void AddEllipse(TSVGPath& path, double cx, double cy, double rx, double ry);

  static void AddLine(TSVGPath& path, double x1, double y1, double x2, double y2);
  static void AddPolygon(TSVGPath& path, std::span<const TSVGPoint> points, bool closed);

  // One line for each segment.
  static std::string AsText(const TSVGPath& path);
};

}  // namespace kivsvg
