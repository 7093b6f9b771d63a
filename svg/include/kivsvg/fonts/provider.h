// The fonts of the system, ready for TSVGRenderer::Fonts. Link with kiv::svg_fonts.

#pragma once

#include <string_view>

#include <kivsvg/freetype.h>

namespace kivsvg {

inline constexpr std::string_view SVGPlatformFontEngine = "freetype";

// The provider of the whole process, for which the first call scans the system's font directories; null if
// FreeType cannot start. Threads that render at the same time need providers of their own instead.
TSVGFreeTypeProvider* SVGPlatformFontProvider();

}  // namespace kivsvg
