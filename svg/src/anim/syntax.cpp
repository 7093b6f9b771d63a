// The small syntaxes of animation values: lists, path steps and transform arguments.

#include <kivsvg/anim/values.h>

#include <algorithm>

#include <kivsvg/read/values.h>
#include <kivsvg/types/scanner.h>

#include "read/inlinestyle.h"
#include "types/keywords.h"

namespace kivsvg {
namespace {

// The command that further numbers stand for, or NUL.
char RepeatedCommand(char previous) {
  if (previous == 'M') return 'L';
  if (previous == 'm') return 'l';
  // A command without arguments can't repeat. It would take nothing from the scanner, and
  // TryReadPathSteps would never get past the number.
  return PathArgCount(previous) > 0 ? previous : '\0';
}

bool ScanArguments(TSVGScanner& scanner, TSVGPathStep& step) {
  // The command must be a known one, since -1 is no size. The new arguments are 0, so an unset
  // flag needs no further work.
  step.Args.resize(PathArgCount(step.Command));
  for (size_t i = 0; i < step.Args.size(); ++i) {
    scanner.SkipWspComma();
    bool flag = false;
    // Arc flags are single digits that may run into the next number: in "0110" they are 0 and 1,
    // followed by 10.
    if (!(IsArcFlag(step.Command, i) ? scanner.ScanFlag(flag) : scanner.ScanNumber(step.Args[i])))
      return false;
    if (flag) step.Args[i] = 1;
  }
  return true;
}

}  // namespace

std::vector<std::string_view> SplitOn(std::string_view text, char separator) {
  // Blank text has no pieces, rather than one empty piece.
  if (kiv::Trim(text).empty()) return {};
  std::vector<std::string_view> pieces = kiv::Split(text, separator);
  for (std::string_view& piece : pieces) piece = kiv::Trim(piece);
  return pieces;
}

// Trailing separators are forgiven, but gaps are kept: "0;1;" has two items and "0;;1" has three.
// Callers that match lists by count rely on this. The views point into `text`.
std::vector<std::string_view> SplitValueList(std::string_view text) {
  std::vector<std::string_view> items = SplitOn(text, ';');
  while (!items.empty() && items.back().empty()) items.pop_back();
  return items;
}

std::string LengthListToText(const TSVGLengthArray& lengths) {
  std::string text;
  for (const TSVGLength& length : lengths) text.append(text.empty() ? "" : " ").append(length.ToString());
  return text;
}

bool SameLengthUnits(const TSVGLengthArray& a, const TSVGLengthArray& b) {
  // Lists of different lengths are unequal too, so true means that they can be combined item by
  // item.
  return !a.empty() && std::ranges::equal(a, b, {}, &TSVGLength::LengthUnit, &TSVGLength::LengthUnit);
}

std::string_view InlineStyleValue(std::string_view style, std::string_view name) {
  const auto values = InlineValues(style, name);
  // The last of several declarations wins, as in CSS.
  return values.empty() ? std::string_view() : values.back();
}

TSVGColor SVGCurrentColorOf(const TSVGElement& element) {
  TSVGColor color = TSVGColor::Black();
  for (const TSVGElement* at = &element; at; at = at->Parent()) {
    // On each element the style goes before the attribute. If neither gives a readable colour the
    // search moves to the parent.
    const std::string_view declared = InlineStyleValue(at->GetAttribute("style"), "color");
    if (color.TryParse(declared.empty() ? kiv::Trim(at->GetAttribute("color")) : declared)) break;
  }
  return color;
}

// -1 means no command at all, while 0 is the valid count of "Z". The two tables run in parallel
// and must be changed together.
int PathArgCount(char command) {
  constexpr std::string_view Commands = "ACHVLMTQSZ";
  constexpr int Counts[] = {7, 6, 1, 1, 2, 2, 2, 4, 4, 0};
  const size_t index = Commands.find(kiv::UpperCase(command));
  return index == Commands.npos ? -1 : Counts[index];
}

bool IsArcFlag(char command, size_t argument) {
  // An arc has two radii, a rotation, two flags and an end point, which puts the flags at 3 and 4.
  return kiv::UpperCase(command) == 'A' && (argument == 3 || argument == 4);
}

bool TryReadPathSteps(std::string_view data, TSVGPathStepArray& steps) {
  TSVGPathStepArray read;
  TSVGScanner scanner(data);
  char command = '\0';
  for (scanner.SkipWspComma(); !scanner.AtEnd(); scanner.SkipWspComma()) {
    const char next = scanner.Current();
    // A letter is consumed; a number stays in the scanner for ScanArguments. "M0 0 5 5" thus gives
    // an M step and an L step. Numbers before any command fail on the next line.
    command = PathArgCount(next) >= 0 && scanner.SkipChar(next) ? next : RepeatedCommand(command);
    if (command == '\0' || !ScanArguments(scanner, read.emplace_back(TSVGPathStep{command, {}})))
      return false;
  }
  if (read.empty()) return false;
  steps = std::move(read);
  return true;
}

bool SamePathSteps(const TSVGPathStepArray& a, const TSVGPathStepArray& b) {
  // Upper and lower case differ here, as absolute and relative arguments can't be mixed.
  return !a.empty() && std::ranges::equal(a, b, {}, &TSVGPathStep::Command, &TSVGPathStep::Command);
}

std::string PathStepsToText(const TSVGPathStepArray& steps) {
  std::string text;
  for (const TSVGPathStep& step : steps) {
    if (!text.empty()) text += ' ';
    text += step.Command;
    if (!step.Args.empty()) text.append(" ").append(SVGFormatFloats(step.Args));
  }
  return text;
}

TSVGTransformKind SVGTransformKindOf(std::string_view name) {
  // Stays in place for a missing or unknown name.
  TSVGTransformKind kind = tkTranslate;
  TryExactKeyword(kiv::Trim(name), TransformNames, kind);
  return kind;
}

std::string TransformArguments(TSVGTransformKind kind, std::string_view text) {
  TSVGDoubleArray numbers;
  TryStrToSVGNumberList(text, numbers);
  // A lone number is brought to full length: scale uses it for each axis, other kinds add zeros,
  // so 45 with an arity of 3 becomes 45, 0, 0. Any other wrong count gives an empty string, which
  // callers take as failure.
  if (numbers.size() == 1) numbers.resize(TransformArity[kind], kind == tkScale ? numbers[0] : 0.0);
  return numbers.size() == TransformArity[kind] ? SVGFormatFloats(numbers) : "";
}

// For scale this is 0 on each axis and not the neutral 1.
std::string TransformZero(TSVGTransformKind kind) { return TransformArguments(kind, "0"); }

std::string MotionPoint(std::string_view text) {
  TSVGDoubleArray numbers;
  TryStrToSVGNumberList(text, numbers);
  // Unlike transform arguments, a lone number is not filled up.
  return numbers.size() == 2 ? SVGFormatFloats(numbers) : "";
}

}  // namespace kivsvg
