// The path data grammar of SVG 1.1 section 8.3. A letter is followed by one or more sets of parameters; in
// lower case, coordinates are relative to the end of the previous segment.

#include <kivsvg/path.h>

#include <kiv/core/text.h>
#include <kivsvg/limits.h>
#include <kivsvg/types/scanner.h>

namespace kivsvg {
namespace {

// Appends to the path while it reads, so nothing is looked at twice. What the shorthand commands
// need from earlier segments is kept in FLastControl and FLastCommand. A false from any reader
// ends the whole parse.
class TPathDataParser {
 public:
  TPathDataParser(TSVGPath& path, std::string_view data) : FPath(path), FScanner(data) {}

  // After an error the segments read before it stay in the path; only an excess of segments
  // empties it. Data with nothing but separators gives true and an empty path.
  bool Run() {
    FPath.Clear();
    while (FScanner.SkipWspComma()) continue;
    while (!FScanner.AtEnd()) {
      FScanner.SkipWspComma();
      if (!ReadCommand()) return false;
      FScanner.SkipWspComma();
    }
    return true;
  }

 private:
  bool ReadCommand() {
    char command = kiv::UpperCase(FScanner.Current());
    // Every command but a move starts from the current point, so the data must open with a move.
    if (command != 'M' && !FPath.HasCurrentPoint()) return false;
    FRelative = kiv::IsAsciiLower(FScanner.Current());
    ++FScanner.Pos;
    do {
      if (!ReadSet(command)) return false;
      // Checked after each set, not each letter, because one letter can be followed by any number
      // of sets.
      if (static_cast<size_t>(FPath.Count()) > MaxPathSegments) {
        FPath.Clear();  // Drawing it would take memory without bound.
        return false;
      }
      FLastCommand = command;
      // Further pairs after a move are lines: M 0 0 5 5 moves to 0,0 and draws to 5,5. FRelative
      // is left alone, so after a lower case m these lines are relative too.
      if (command == 'M') command = 'L';
    } while (command != 'Z' && AtNextNumber());
    return true;
  }

  bool AtNextNumber() {
    FScanner.SkipWspComma();
    const char c = FScanner.Current();
    return kiv::IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
  }

  bool ReadSet(char command) {
    TSVGPoint first;
    // Starting at the current point lets H and V change one coordinate and keep the other: from
    // 2,3 both H 7 and h 5 end at 7,3.
    TSVGPoint end = FPath.CurrentPoint();
    switch (command) {
      case 'M':
        if (!ReadPoint(end)) return false;
        FPath.MoveTo(end);
        return true;
      case 'L':
        return ReadPoint(end) && AddLine(end);
      case 'H':
        return ReadCoordinate(end.X) && AddLine(end);
      case 'V':
        return ReadCoordinate(end.Y) && AddLine(end);
      case 'C':
        return ReadPoint(first) && FinishCubic(first);
      case 'S':
        // The argument is computed before FinishCubic overwrites FLastControl, so it still
        // reflects the control point of the previous segment.
        return FinishCubic(SmoothControl(FLastCommand == 'C' || FLastCommand == 'S'));
      case 'Q':
        return ReadPoint(first) && FinishQuad(first);
      case 'T':
        return FinishQuad(SmoothControl(FLastCommand == 'Q' || FLastCommand == 'T'));
      case 'A':
        return ReadArc();
      case 'Z':
        FPath.Close();
        return true;
      default:
        return false;
    }
  }

  bool AddLine(TSVGPoint end) {
    FPath.LineTo(end);
    return true;
  }

  // Mirrors the last control point in the current point: with 10,0 as the current point, 8,3
  // becomes 12,-3. After a segment of another kind there is nothing to mirror, and the current
  // point itself serves.
  TSVGPoint SmoothControl(bool reflect) const {
    return reflect ? FPath.CurrentPoint() * 2 - FLastControl : FPath.CurrentPoint();
  }

  bool FinishCubic(TSVGPoint control) {
    TSVGPoint end;
    if (!ReadPoint(FLastControl) || !ReadPoint(end)) return false;
    FPath.CubicTo(control, FLastControl, end);
    return true;
  }

  // A derived control point is stored as well, so in a run of T each one reflects the one before.
  bool FinishQuad(TSVGPoint control) {
    TSVGPoint end;
    if (!ReadPoint(end)) return false;
    FPath.QuadTo(control, end);
    FLastControl = control;
    return true;
  }

  bool ReadArc() {
    double rx = 0, ry = 0, rotation = 0;
    bool largeArc = false, sweep = false;
    TSVGPoint end;
    if (!FScanner.ScanListNumber(rx) || !FScanner.ScanListNumber(ry) || !FScanner.ScanListNumber(rotation) ||
        !ReadFlag(largeArc) || !ReadFlag(sweep) || !ReadPoint(end)) {
      return false;
    }
    TSVGPathHelper::ArcTo(FPath, rx, ry, rotation, largeArc, sweep, end.X, end.Y);
    return true;
  }

  // In the SVG grammar a flag is a single digit and needs no separator after it: 01 is two flags,
  // where a number would take both digits.
  bool ReadFlag(bool& flag) {
    FScanner.SkipWspComma();
    return FScanner.ScanFlag(flag);
  }

  // `coordinate` comes in as that of the current point.
  bool ReadCoordinate(double& coordinate) {
    double value = 0;
    if (!FScanner.ScanListNumber(value)) return false;
    coordinate = FRelative ? coordinate + value : value;
    return true;
  }

  // Both coordinates start from the current point, which moves only when the segment is added. So
  // all points of a relative cubic are offsets from its start, not from each other.
  bool ReadPoint(TSVGPoint& point) {
    point = FPath.CurrentPoint();
    return ReadCoordinate(point.X) && ReadCoordinate(point.Y);
  }

  TSVGPath& FPath;
  TSVGScanner FScanner;
  TSVGPoint FLastControl;
  char FLastCommand = '\0';  // In upper case.
  bool FRelative = false;
};

}  // namespace

bool TSVGPathHelper::TryParse(TSVGPath& path, std::string_view data) {
  return TPathDataParser(path, data).Run();
}

std::string TSVGPathHelper::AsText(const TSVGPath& path) {
  std::string text;
  for (const TSVGPathSegment& segment : path.Segments()) text += segment.ToString() + '\n';
  return text;
}

}  // namespace kivsvg
