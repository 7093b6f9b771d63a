// The outlines of the shape elements.

#include <kivsvg/read/values.h>

#include <kivsvg/limits.h>
#include <kivsvg/path.h>

namespace kivsvg {

// Missing and malformed attributes alike give `fallback`, which is taken as it stands, without
// being resolved in `context`.
double ShapeLength(const TSVGElement& element, std::string_view name, const TSVGLengthContext& context,
                   TSVGLengthAxis axis, double fallback) {
  TSVGLength length;
  const std::string* text = element.FindAttribute(name);
  return text && TSVGLengthReadHelper::TryParse(length, *text) ? context.Resolve(length, axis) : fallback;
}

bool IsSVGShapeElement(const TSVGElement& element) {
  // Relies on the shape kinds standing side by side in the enumeration, from ekRect to ekPath; a
  // kind put between them would count as a shape.
  return element.Kind() >= ekRect && element.Kind() <= ekPath;
}

// False means that there is nothing to draw. Whatever `path` held before is gone in either case.
bool BuildSVGShapePath(const TSVGElement& element, TSVGPath& path, const TSVGLengthContext& context) {
  const auto x = [&](std::string_view name, double fallback = 0) {
    return ShapeLength(element, name, context, laHorizontal, fallback);
  };
  const auto y = [&](std::string_view name, double fallback = 0) {
    return ShapeLength(element, name, context, laVertical, fallback);
  };

  path.Clear();
  switch (element.Kind()) {
    case ekRect:
      // -1 marks a radius that is absent or malformed, which a fallback of 0 would confuse with a
      // written 0.
      TSVGPathHelper::AddRect(path, x("x"), y("y"), x("width"), y("height"), x("rx", -1), y("ry", -1));
      break;
    case ekCircle:
      TSVGPathHelper::AddCircle(path, x("cx"), y("cy"), ShapeLength(element, "r", context, laDiagonal));
      break;
    case ekEllipse:
      TSVGPathHelper::AddEllipse(path, x("cx"), y("cy"), x("rx"), y("ry"));
      break;
    case ekLine:
      TSVGPathHelper::AddLine(path, x("x1"), y("y1"), x("x2"), y("y2"));
      break;
    case ekPolyline:
    case ekPolygon:
      if (TSVGPointArray points;
          TryStrToSVGPointList(element.GetAttribute("points"), points) && points.size() <= MaxPathSegments) {
        TSVGPathHelper::AddPolygon(path, points, element.Kind() == ekPolygon);
      }
      break;
    case ekPath:
      // A path that parses counts even if it is empty; one that fails counts if it left segments
      // behind.
      if (TSVGPathHelper::TryParse(path, element.GetAttribute("d"))) return true;
      break;
    default:
      break;
  }
  return !path.IsEmpty();
}

}  // namespace kivsvg
