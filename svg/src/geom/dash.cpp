#include <kivsvg/geom.h>

#include <cmath>
#include <numeric>

#include <kivsvg/limits.h>

namespace kivsvg {
namespace {

// A position in the endlessly repeated dash array. An array of odd length swaps dashes and gaps on each
// round.
class TDashCursor {
 public:
  TDashCursor(std::span<const double> dashes, double period, double offset) : FDashes(dashes) {
    double phase = std::isfinite(offset) ? std::fmod(offset, period) : 0;
    if (phase < 0) phase += period;
    Left = dashes.front();
    // A dash of no length at the very start is kept: with round or square caps it draws a dot.
    while (phase > Left || (phase == Left && Left > 0)) {
      phase -= Left;
      Advance();
    }
    Left -= phase;
  }

  bool IsPenDown() const { return FIndex % 2 == 0; }
  void Advance() { Left = FDashes[++FIndex % FDashes.size()]; }

  double Left;  // Of the current dash or gap.

 private:
  std::span<const double> FDashes;
  size_t FIndex = 0;
};

// False as soon as `target` holds too many dashes.
bool DashSubPath(const TSVGSubPath& subPath, TDashCursor cursor, TSVGPolyPath& target) {
  bool inDash = false;
  for (size_t edge = 0; edge < subPath.EdgeCount(); ++edge) {
    const TSVGPoint start = subPath.Points[edge];
    TSVGPoint direction;
    double length = 0;
    UnitDirection(start, subPath.EdgeEnd(edge), direction, length);

    for (double done = 0; done < length;) {
      const double step = std::min(length - done, cursor.Left);
      const bool reachesEnd = step == length - done;
      if (cursor.IsPenDown()) {
        if (!inDash) target.MoveTo(start + direction * done);
        target.LineTo(reachesEnd ? subPath.EdgeEnd(edge) : start + direction * (done + step));
        if (static_cast<size_t>(target.Count()) > MaxDashes) return false;
      }
      done = reachesEnd ? length : done + step;
      cursor.Left -= step;
      inDash = cursor.Left > 0;
      if (!inDash) cursor.Advance();
    }
  }
  // A dash of no length that falls on the very end still draws its caps.
  if (!inDash && cursor.IsPenDown() && cursor.Left == 0 && subPath.EdgeCount() > 0) {
    const TSVGPoint end = subPath.EdgeEnd(subPath.EdgeCount() - 1);
    target.MoveTo(end);
    target.LineTo(end);
  }
  return true;
}

}  // namespace

void TSVGPolyPath::BuildDashes(const TSVGPolyPath& source, std::span<const double> dashes,
                               double dashOffset) {
  if (&source == this) return;
  const double period = std::accumulate(dashes.begin(), dashes.end(), 0.0) * (dashes.size() % 2 + 1);
  bool dashed = !dashes.empty() && std::isfinite(period);
  Clear();
  if (dashed && period > 0) {
    const TDashCursor cursor(dashes, period, dashOffset);
    for (int i = 0; dashed && i < source.Count(); ++i) dashed = DashSubPath(source.SubPath(i), cursor, *this);
  }
  if (!dashed) *this = source;
}

}  // namespace kivsvg
