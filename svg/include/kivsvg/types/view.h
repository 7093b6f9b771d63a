// Fitting a viewBox into a viewport.

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kivsvg/types/geometry.h>

namespace kivsvg {

enum TSVGAspectAlign : uint8_t {
  paNone,
  paXMinYMin,
  paXMidYMin,
  paXMaxYMin,
  paXMinYMid,
  paXMidYMid,
  paXMaxYMid,
  paXMinYMax,
  paXMidYMax,
  paXMaxYMax
};
inline constexpr std::string_view SVGAspectAlignNames[] = {"none",     "xMinYMin", "xMidYMin", "xMaxYMin",
                                                           "xMinYMid", "xMidYMid", "xMaxYMid", "xMinYMax",
                                                           "xMidYMax", "xMaxYMax"};

enum TSVGMeetOrSlice : uint8_t { msMeet, msSlice };
inline constexpr std::string_view SVGMeetOrSliceNames[] = {"meet", "slice"};

struct TSVGPreserveAspectRatio {
  TSVGAspectAlign Align = paXMidYMid;
  TSVGMeetOrSlice MeetOrSlice = msMeet;

  static constexpr TSVGPreserveAspectRatio Default() { return {}; }

  // Maps `viewBox` into `viewport`; the identity if either is empty.
  TSVGMatrix ViewBoxTransform(const TSVGRect& viewBox, const TSVGRect& viewport) const;

  std::string ToString() const;

  bool operator==(const TSVGPreserveAspectRatio&) const = default;
};

// What a fragment identifier selects. The default changes nothing.
struct TSVGView {
  std::string ID;  // Of the view element that it came from, if any.
  TSVGRect ViewBox;
  bool HasViewBox = false;
  TSVGPreserveAspectRatio AspectRatio;
  bool HasAspectRatio = false;
  TSVGMatrix Transform;
  bool HasTransform = false;

  static TSVGView None() { return {}; }
};

using TSVGViewArray = std::vector<TSVGView>;

}  // namespace kivsvg
