// Arithmetic on the text of attributes. Nothing here raises, and False leaves a result alone.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/dom/element.h>
#include <kivsvg/types/color.h>
#include <kivsvg/types/length.h>

namespace kivsvg {

// How two values of an attribute are interpolated, added and measured.
enum TSVGValueKind : uint8_t { vkDiscrete, vkNumber, vkLength, vkColour, vkNumberList, vkPath };

TSVGValueKind SVGValueKindOf(std::string_view attributeName);

// The value at `t` between two others. Those that do not match in count, units or commands switch at 0.5.
std::string SVGInterpolate(TSVGValueKind kind, std::string_view from, std::string_view to, double t);

// base + count * delta; a + b; and the Euclidean distance. False if the two do not match.
bool SVGAccumulate(TSVGValueKind kind, std::string_view base, std::string_view delta, int count,
                   std::string& result);
bool SVGAddValues(TSVGValueKind kind, std::string_view a, std::string_view b, std::string& result);
bool SVGValueDistance(TSVGValueKind kind, std::string_view a, std::string_view b, double& distance);

constexpr double Interpolate(double a, double b, double t) { return a + (b - a) * t; }

// The trimmed pieces between separators; blank text has none. A value list is cut at ";" and loses the empty
// pieces at its end.
std::vector<std::string_view> SplitOn(std::string_view text, char separator);
std::vector<std::string_view> SplitValueList(std::string_view text);

std::string LengthListToText(const TSVGLengthArray& lengths);

// False for empty lists.
bool SameLengthUnits(const TSVGLengthArray& a, const TSVGLengthArray& b);

// A 16-bit channel, which may have overflowed, as a byte.
uint8_t ChannelByte(double channel);

// Channel by channel in sRGB, to 8 bits.
TSVGColor BlendColors(TSVGColor from, TSVGColor to, double t);

// The last value that the text of a style attribute gives to `name`, or empty text.
std::string_view InlineStyleValue(std::string_view style, std::string_view name);

// What currentColor stands for, by attributes and inline style alone.
TSVGColor SVGCurrentColorOf(const TSVGElement& element);

// One command of path data as it was written, so that paths of one shape can be paired number by number.
struct TSVGPathStep {
  char Command = 'M';
  TSVGDoubleArray Args;
};

using TSVGPathStepArray = std::vector<TSVGPathStep>;

// -1 for a character that is no command.
int PathArgCount(char command);
bool IsArcFlag(char command, size_t argument);

// Both are False where there are no steps.
bool TryReadPathSteps(std::string_view data, TSVGPathStepArray& steps);
bool SamePathSteps(const TSVGPathStepArray& a, const TSVGPathStepArray& b);

std::string PathStepsToText(const TSVGPathStepArray& steps);

enum TSVGTransformKind : uint8_t { tkTranslate, tkScale, tkRotate, tkSkewX, tkSkewY };
inline constexpr std::string_view TransformNames[] = {"translate", "scale", "rotate", "skewX", "skewY"};
inline constexpr size_t TransformArity[] = {2, 2, 3, 1, 1};

// tkTranslate for an unknown name.
TSVGTransformKind SVGTransformKindOf(std::string_view name);

// All the arguments of a transform, with those that were left out filled in; empty if they are malformed.
std::string TransformArguments(TSVGTransformKind kind, std::string_view text);
std::string TransformZero(TSVGTransformKind kind);

// "x y"; empty unless the text is exactly two numbers.
std::string MotionPoint(std::string_view text);

}  // namespace kivsvg
