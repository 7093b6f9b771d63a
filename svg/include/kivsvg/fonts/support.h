// This platform's way to find a font for a character.

#pragma once

#include <string_view>

#include <kivsvg/types.h>

namespace kivsvg {

inline constexpr bool SVGHasPlatformCoverage = true;
inline constexpr std::string_view SVGPlatformCoverageName = "fontconfig";

// The service of the whole process, made by the first call; null if it is not available.
ISVGFontCoverage* SVGPlatformCoverage();

}  // namespace kivsvg
