// What a document holds for its pages and forms, which refer to it by the number that adding it gave.

#pragma once

#include <cstdint>
#include <vector>

#include <kiv/core/bytes.h>
#include <kiv/pdf/types.h>

namespace kiv {

enum TPDFBlendMode : uint8_t {
  pbmNormal,
  pbmMultiply,
  pbmScreen,
  pbmOverlay,
  pbmDarken,
  pbmLighten,
  pbmColorDodge,
  pbmColorBurn,
  pbmHardLight,
  pbmSoftLight,
  pbmDifference,
  pbmExclusion,
};

enum TPDFSoftMask : uint8_t { psmNone, psmAlpha, psmLuminosity };

// Transparency settings. What has its default value here is left as it is when the state is selected.
struct TPDFGraphicsState {
  double FillAlpha = -1;  // 0 to 1; negative is unset.
  double StrokeAlpha = -1;
  TPDFBlendMode BlendMode = pbmNormal;
  TPDFSoftMask SoftMask = psmNone;
  int SoftMaskForm = -1;  // The number of the form whose alpha or luminosity is the mask.
};

struct TPDFColorStop {
  double Offset = 0;  // 0 to 1. One below its predecessor counts as equal to it, which gives a hard edge.
  TPDFColor Color = 0;
};

enum TPDFShadingKind : uint8_t { pskAxial, pskRadial };

// A gradient along the line from Start to End, or from the circle around Start to the one around End. Its
// coordinates are written as they are, whatever the page's unit and origin.
struct TPDFShading {
  TPDFShadingKind Kind = pskAxial;
  TPDFPoint Start;
  TPDFPoint End;
  double StartRadius = 0;
  double EndRadius = 0;
  std::vector<TPDFColorStop> Stops;
  bool ExtendStart = true;  // Whether the colour at that end goes on beyond it.
  bool ExtendEnd = true;
  bool IsMask = false;  // The stops are greys for a soft mask, and are written with one channel.
};

// A shading as paint. Matrix maps it to the space in which the page or form starts out.
struct TPDFShadingPattern {
  int Shading = -1;
  TPDFMatrix Matrix;
};

// A stored image. Its samples are compressed as soon as it is added.
struct TPDFImage {
  int Width = 0;
  int Height = 0;
  bool Interpolate = false;
  TBytes DeflatedColors;
  TBytes DeflatedMask;

  bool HasMask() const { return !DeflatedMask.empty(); }
};

}  // namespace kiv
