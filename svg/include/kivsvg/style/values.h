// The values of style properties, and their parsers. Keywords are read in any case. No parser raises, and
// one that fails leaves its result alone.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/set.h>
#include <kivsvg/types/font.h>
#include <kivsvg/types/length.h>
#include <kivsvg/types/paint.h>

namespace kivsvg {

enum TSVGDisplay : uint8_t { sdInline, sdNone };
enum TSVGVisibility : uint8_t { svVisible, svHidden, svCollapse };
enum TSVGOverflow : uint8_t { ovVisible, ovHidden };
enum TSVGTextAnchor : uint8_t { taStart, taMiddle, taEnd };
enum TSVGWritingMode : uint8_t { wmLRTB, wmTB };
enum TSVGGlyphOrientation : uint8_t { goAuto, go0, go90, go180, go270 };
enum TSVGBaseline : uint8_t {
  dbAuto,
  dbMiddle,
  dbCentral,
  dbHanging,
  dbMathematical,
  dbBeforeEdge,
  dbAfterEdge,
  dbIdeographic
};
enum TSVGTextDecoration : uint8_t { tdUnderline, tdOverline, tdLineThrough };
using TSVGTextDecorations = kiv::TSet<TSVGTextDecoration>;

inline constexpr std::string_view DisplayNames[] = {"inline", "none"};
inline constexpr std::string_view VisibilityNames[] = {"visible", "hidden", "collapse"};
inline constexpr std::string_view FillRuleNames[] = {"nonzero", "evenodd"};
inline constexpr std::string_view OverflowNames[] = {"visible", "hidden"};
inline constexpr std::string_view WritingModeNames[] = {"lr-tb", "tb"};
inline constexpr std::string_view OrientationNames[] = {"auto", "0", "90", "180", "270"};
inline constexpr std::string_view AnchorNames[] = {"start", "middle", "end"};
inline constexpr std::string_view MixingNames[] = {"sRGB", "linearRGB"};

enum TSVGShiftKind : uint8_t { skBaseline, skSub, skSuper, skLength };

struct TSVGBaselineShift {
  TSVGShiftKind Kind = skBaseline;
  TSVGLength Length;  // For skLength.

  static constexpr TSVGBaselineShift None() { return {}; }

  // The shift upwards, in user units.
  double Resolve(double fontSize, double lineHeight, double xHeight, double dpi) const;
};

struct TSVGClipEdge {
  bool IsAuto = true;
  TSVGLength Length;

  static constexpr TSVGClipEdge Auto() { return {}; }
};

// The clip property. Each edge is an inset from its own side of the viewport.
struct TSVGClipShape {
  bool IsRect = false;
  TSVGClipEdge Top;
  TSVGClipEdge Right;
  TSVGClipEdge Bottom;
  TSVGClipEdge Left;

  static constexpr TSVGClipShape Auto() { return {}; }

  TSVGRect Narrow(const TSVGRect& viewport, const TSVGLengthContext& context) const;

  // A text that reads back as the same shape.
  std::string ToString() const;
};

bool TryStrToSVGFillRule(std::string_view text, TSVGFillRule& value);
bool TryStrToSVGLineCap(std::string_view text, TSVGLineCap& value);
bool TryStrToSVGLineJoin(std::string_view text, TSVGLineJoin& value);
bool TryStrToSVGVisibility(std::string_view text, TSVGVisibility& value);
bool TryStrToSVGTextAnchor(std::string_view text, TSVGTextAnchor& value);
bool TryStrToSVGFontStyle(std::string_view text, TSVGFontStyle& value);
bool TryStrToSVGOverflow(std::string_view text, TSVGOverflow& value);
bool TryStrToSVGWritingMode(std::string_view text, TSVGWritingMode& value);
bool TryStrToSVGColorInterpolation(std::string_view text, TSVGColorInterpolation& value);
bool TryStrToSVGBaseline(std::string_view text, TSVGBaseline& value);
bool TryStrToSVGBaselineShift(std::string_view text, TSVGBaselineShift& value);
bool TryStrToSVGGlyphOrientation(std::string_view text, TSVGGlyphOrientation& value);
bool TryStrToSVGClipEdge(std::string_view text, TSVGClipEdge& value);
bool TryStrToSVGClipShape(std::string_view text, TSVGClipShape& value);

// One or more lengths, whose units are dropped.
bool TryStrToSVGDashArray(std::string_view text, TSVGDoubleArray& value);

// The decorations whose keywords occur anywhere in the text.
TSVGTextDecorations SVGDecorationsOf(std::string_view text);

// The reference without url(); empty for "none".
std::string_view SVGReferenceOf(std::string_view text);

// These change the value only if the text is valid. A number has no unit; a length loses its unit.
void ApplyNumber(double& value, std::string_view text);
void ApplyOpacity(double& value, std::string_view text);
void ApplyLengthNumber(double& value, std::string_view text);
void ApplySpacing(double& value, std::string_view text);
void ApplyDashes(TSVGDoubleArray& dashes, std::string_view text);
void ApplyFontWeight(int& weight, std::string_view text, int parentWeight);
void ApplyFontStretch(TSVGFontStretch& stretch, std::string_view text, TSVGFontStretch parentStretch);

}  // namespace kivsvg
