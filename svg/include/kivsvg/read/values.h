// From the text of attributes to values. Nothing here raises; unless a call says otherwise, False leaves its
// result alone.

#pragma once

#include <string_view>

#include <kivsvg/dom/element.h>
#include <kivsvg/types/length.h>
#include <kivsvg/types/segments.h>
#include <kivsvg/types/view.h>

namespace kivsvg {

// One number, with any white space around it.
bool TryStrToSVGNumber(std::string_view text, double& value);

// Items separated by white space or a comma; there may be none. False empties the list.
bool TryStrToSVGNumberList(std::string_view text, TSVGDoubleArray& list);
bool TryStrToSVGLengthList(std::string_view text, TSVGLengthArray& list);

// The pairs of numbers up to the first thing that is no number. False if there are none.
bool TryStrToSVGPointList(std::string_view text, TSVGPointArray& points);

struct TSVGLengthReadHelper {
  static bool TryParse(TSVGLength& length, std::string_view text);

  // These keep the length if the text is malformed or the attribute absent.
  static void ParseDef(TSVGLength& length, std::string_view text) { TryParse(length, text); }
  static void ReadAttribute(TSVGLength& length, const TSVGElement& element, std::string_view name) {
    ParseDef(length, element.GetAttribute(name));
  }
};

struct TSVGMatrixReadHelper {
  // Reads a transform list. An empty one is the identity.
  static bool TryParse(TSVGMatrix& matrix, std::string_view text);

  // The identity if the attribute is absent or malformed.
  static TSVGMatrix ReadAttributeNamed(const TSVGElement& element, std::string_view name);
  static TSVGMatrix ReadAttribute(const TSVGElement& element) {
    return ReadAttributeNamed(element, "transform");
  }
};

struct TSVGRectReadHelper {
  // Four numbers, of which the width and height may be zero but not negative. False gives the empty
  // rectangle.
  static bool TryParseViewBox(TSVGRect& rect, std::string_view text);
  static bool ReadViewBoxAttribute(TSVGRect& rect, const TSVGElement& element) {
    return TryParseViewBox(rect, element.GetAttribute("viewBox"));
  }
};

struct TSVGPreserveAspectRatioReadHelper {
  static bool TryParse(TSVGPreserveAspectRatio& ratio, std::string_view text);

  // The default if preserveAspectRatio is absent or malformed.
  static TSVGPreserveAspectRatio ReadAttribute(const TSVGElement& element);
};

// A length attribute in user units; `fallback` if it is absent or malformed.
double ShapeLength(const TSVGElement& element, std::string_view name, const TSVGLengthContext& context,
                   TSVGLengthAxis axis, double fallback = 0);

// Whether it is rect, circle, ellipse, line, polyline, polygon or path.
bool IsSVGShapeElement(const TSVGElement& element);

// Replaces `path` by the outline of a shape. False if there is nothing to draw; path data with an error is
// drawn up to that error.
bool BuildSVGShapePath(const TSVGElement& element, TSVGPath& path, const TSVGLengthContext& context);

}  // namespace kivsvg
