#pragma once

#include <map>
#include <vector>

#include <kivsvg/soft.h>

#include "soft/plane.h"

namespace kivsvg {

// What was drawn for the feImage primitives of one chain, by primitive.
using TFilterImages = std::map<int, TPlane>;

// What a chain works from. All pixels are in sRGB.
struct TFilterContext {
  TPlane Source;
  TFilterImages Images;
  // The layers that the background is laid from, bottom first.
  std::vector<const TPlane*> Background;
  TSVGColorInterpolation Interpolation = ciSRGB;  // In which the layers are laid.
  TPixelBox Frame;
  TSVGPaintSample PaintSample;
  TMemoryAccount& Account;
};

// The result of the last primitive, in sRGB; transparent if there is none.
TPlane RunFilterChain(const TSVGFilterChain& chain, TFilterContext context);

}  // namespace kivsvg
