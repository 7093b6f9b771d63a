/*
 * Maps a viewBox onto a viewport, either stretched to fit or scaled evenly and aligned.
 */
#include <kivsvg/types/view.h>

namespace kivsvg {

TSVGMatrix TSVGPreserveAspectRatio::ViewBoxTransform(const TSVGRect& viewBox,
                                                     const TSVGRect& viewport) const {
  if (viewBox.IsEmpty() || viewport.IsEmpty()) return TSVGMatrix::Identity();
  double sx = viewport.Width() / viewBox.Width();
  double sy = viewport.Height() / viewBox.Height();
  TSVGPoint slack;
  if (Align != paNone) {
    sx = sy = MeetOrSlice == msSlice ? std::max(sx, sy) : std::min(sx, sy);
    // The alignments run through x first: 5 past paXMinYMin gives column 2 and row 1, so all of
    // the spare width and half of the spare height go before the content.
    const int column = (Align - paXMinYMin) % 3;
    const int row = (Align - paXMinYMin) / 3;
    slack = {(viewport.Width() - viewBox.Width() * sx) * column / 2,
             (viewport.Height() - viewBox.Height() * sy) * row / 2};
  }
  return {
      sx, 0, 0, sy, viewport.Left - viewBox.Left * sx + slack.X, viewport.Top - viewBox.Top * sy + slack.Y};
}

std::string TSVGPreserveAspectRatio::ToString() const {
  return std::string(SVGAspectAlignNames[Align]) +
         (Align != paNone && MeetOrSlice == msSlice ? " slice" : "");
}

}  // namespace kivsvg
