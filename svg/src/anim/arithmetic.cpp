// Two values of one kind are paired number by number; interpolating, adding and measuring differ only in what
// they do with each pair. Colours have rules of their own.

#include <kivsvg/anim/values.h>

#include <cmath>

#include <kiv/core/arithmetic.h>
#include <kivsvg/read/values.h>

#include "types/keywords.h"

namespace kivsvg {
namespace {

// Calculates with attribute values in their text form. The attribute's name gives a kind, the kind
// decides how Combine parses both texts, and a callback is applied to each pair of numbers;
// colours are parsed by the callers instead. Texts that differ in structure do not combine. The
// result is written only on success and after parsing, so it can hold a fallback beforehand and
// may be the same string as an input.
constexpr std::pair<TSVGValueKind, std::string_view> AttributesByKind[] = {
    {vkColour, "color fill flood-color lighting-color stop-color stroke"},
    {vkLength,
     "baseline-shift cx cy dx dy font-size fx fy height letter-spacing markerHeight markerWidth offset r "
     "refX refY rx ry startOffset stroke-dashoffset stroke-width textLength width word-spacing "
     "x x1 x2 y y1 y2"},
    {vkNumber,
     "amplitude azimuth bias diffuseConstant divisor elevation exponent fill-opacity flood-opacity intercept "
     "k1 k2 k3 k4 limitingConeAngle opacity pathLength pointsAtX pointsAtY pointsAtZ scale seed slope "
     "specularConstant specularExponent stop-opacity stroke-miterlimit stroke-opacity surfaceScale z"},
    {vkNumberList,
     "baseFrequency filterRes kernelMatrix kernelUnitLength order points radius rotate stdDeviation "
     "stroke-dasharray tableValues values viewBox"},
    {vkPath, "d"},
};

bool CombineNumbers(std::string_view a, std::string_view b, bool single, auto combine, std::string& result) {
  TSVGDoubleArray x, y;
  if (!TryStrToSVGNumberList(a, x) || !TryStrToSVGNumberList(b, y)) return false;
  // A lone number does not pair with a list, nor do lists of different lengths: "1 2" and "3"
  // fail.
  if (x.empty() || x.size() != y.size() || (single && x.size() > 1)) return false;
  for (size_t i = 0; i < x.size(); ++i) x[i] = combine(x[i], y[i]);
  result = SVGFormatFloats(x);
  return true;
}

// A length that stands alone may have a blank before its unit.
TSVGLengthArray LengthsOf(std::string_view text) {
  TSVGLengthArray lengths(1);
  if (!TSVGLengthReadHelper::TryParse(lengths[0], text)) TryStrToSVGLengthList(text, lengths);
  return lengths;
}

bool CombineLengths(std::string_view a, std::string_view b, auto combine, std::string& result) {
  TSVGLengthArray x = LengthsOf(a), y = LengthsOf(b);
  // Nothing is converted between units, so this check has to come before the arithmetic. Halfway
  // between 10% and 30% is 20%, worked out on the bare 10 and 30.
  if (!SameLengthUnits(x, y)) return false;
  for (size_t i = 0; i < x.size(); ++i) x[i].Value = combine(x[i].Value, y[i].Value);
  result = LengthListToText(x);
  return true;
}

bool CombinePaths(std::string_view a, std::string_view b, auto combine, bool flagsOfB, std::string& result) {
  TSVGPathStepArray x, y;
  if (!TryReadPathSteps(a, x) || !TryReadPathSteps(b, y) || !SamePathSteps(x, y)) return false;
  for (size_t step = 0; step < x.size(); ++step) {
    TSVGDoubleArray& arguments = x[step].Args;
    for (size_t i = 0; i < arguments.size(); ++i) {
      // An arc flag is 0 or 1 and has no meaning in between, so it is taken whole from one side
      // and never passed to `combine`.
      if (!IsArcFlag(x[step].Command, i)) {
        arguments[i] = combine(arguments[i], y[step].Args[i]);
      } else if (flagsOfB) {
        arguments[i] = y[step].Args[i];
      }
    }
  }
  result = PathStepsToText(x);
  return true;
}

// The text of `a`, with combine(x, y) in place of each number. False if the two do not match.
bool Combine(TSVGValueKind kind, std::string_view a, std::string_view b, auto combine, std::string& result,
             bool arcFlagsOfB = false) {
  switch (kind) {
    case vkNumber:
    case vkNumberList:
      return CombineNumbers(a, b, kind == vkNumber, combine, result);
    case vkLength:
      return CombineLengths(a, b, combine, result);
    case vkPath:
      return CombinePaths(a, b, combine, arcFlagsOfB, result);
    // Discrete values end here, and so do colours of which at least one could not be parsed.
    default:
      return false;
  }
}

}  // namespace

TSVGValueKind SVGValueKindOf(std::string_view attributeName) {
  // `names` is a copy, so taking words off it leaves the table intact. Whole words are compared,
  // with case: "x" does not match "x1".
  for (auto [kind, names] : AttributesByKind) {
    while (!names.empty()) {
      if (NextWord(names, " ") == attributeName) return kind;
    }
  }
  return vkDiscrete;
}

// Dividing by 257 brings a channel to the scale of a byte: 65535 becomes 255, and 32896 becomes
// 128.
uint8_t ChannelByte(double channel) { return kiv::Round<uint8_t>(channel / 257); }

TSVGColor BlendColors(TSVGColor from, TSVGColor to, double t) {
  const auto blend = [t](double a, double b) { return ChannelByte(Interpolate(a, b, t)); };
  return TSVGColor::FromBytes(blend(from.Red, to.Red), blend(from.Green, to.Green), blend(from.Blue, to.Blue),
                              blend(from.Alpha, to.Alpha));
}

std::string SVGInterpolate(TSVGValueKind kind, std::string_view from, std::string_view to, double t) {
  const bool late = t >= 0.5;
  // This is the answer for values that cannot be blended: `from` before the middle, `to` from
  // there on. The ends return their text as it was written, without reformatting. Arc flags switch
  // at the same moment, through `late`.
  std::string result(late ? to : from);
  if (t <= 0 || t >= 1) return result;
  if (TSVGColor a, b; kind == vkColour && a.TryParse(from) && b.TryParse(to)) {
    return BlendColors(a, b, t).ToString();
  }
  const auto between = [t](double a, double b) { return Interpolate(a, b, t); };
  Combine(kind, from, to, between, result, late);
  return result;
}

bool SVGAccumulate(TSVGValueKind kind, std::string_view base, std::string_view delta, int count,
                   std::string& result) {
  // Base 5 and delta 10 with a count of 2 give 25.
  const auto add = [count](double a, double b) { return a + count * b; };
  if (TSVGColor a, b; kind == vkColour && a.TryParse(base) && b.TryParse(delta)) {
    TSVGColor sum = TSVGColor::FromBytes(ChannelByte(add(a.Red, b.Red)), ChannelByte(add(a.Green, b.Green)),
                                         ChannelByte(add(a.Blue, b.Blue)));
    // Only red, green and blue are summed; the opacity stays that of the base.
    sum.Alpha = a.Alpha;
    result = sum.ToString();
    return true;
  }
  // Arc flags stay those of `base`, as the last argument is left at false.
  return Combine(kind, base, delta, add, result);
}

bool SVGAddValues(TSVGValueKind kind, std::string_view a, std::string_view b, std::string& result) {
  return SVGAccumulate(kind, a, b, 1, result);
}

bool SVGValueDistance(TSVGValueKind kind, std::string_view a, std::string_view b, double& distance) {
  if (TSVGColor x, y; kind == vkColour && x.TryParse(a) && y.TryParse(b)) {
    const auto square = [](float difference) { return difference * difference; };
    // Dividing by 257 gives the distance in byte steps, so black and white are about 441.7 apart.
    // Alpha does not count.
    distance = std::sqrt(square(y.Red - x.Red) + square(y.Green - x.Green) + square(y.Blue - x.Blue)) / 257;
    return true;
  }
  double squares = 0;
  // Combine is used here just to visit the pairs, and the text made of the zeros is thrown away.
  // The sum lives outside the lambda because the lambda is passed by value. "0 0" and "3 4" give 9
  // + 16, thus a distance of 5.
  const auto measure = [&](double x, double y) {
    squares += (y - x) * (y - x);
    return 0.0;
  };
  if (std::string unused; !Combine(kind, a, b, measure, unused)) return false;
  distance = std::sqrt(squares);
  return true;
}

}  // namespace kivsvg
