#pragma once

#include <kiv/image/image.h>

namespace kiv {

// JFIF and PSD number their units as TResolutionUnit does. Any other number gives ruNone.
constexpr TResolutionUnit ResolutionUnitOf(unsigned number) {
  return number <= ruPixelsPerCentimeter ? static_cast<TResolutionUnit>(number) : ruNone;
}

}  // namespace kiv
