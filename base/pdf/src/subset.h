#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kiv::pdf {

// A TrueType font with the outlines of only these glyphs and of those that they are built from. Each keeps
// its index, so that text written before the subset was made still selects it. Tables that a PDF viewer does
// not read are left out. Empty if the font cannot be subset.
std::string SubsetTrueType(std::string_view font, std::span<const unsigned> glyphs);

}  // namespace kiv::pdf
