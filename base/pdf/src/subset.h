#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kiv::pdf {

// A TrueType font with the outlines of only these glyphs and of those that they are built from. Each keeps
// its index, so that text written before the subset was made still selects it. Tables that a PDF viewer does
// not read are left out. Empty if the font cannot be subset.
std::string SubsetTrueType(std::string_view font, std::span<const unsigned> glyphs);

// The first font of a collection, as a file of its own; a PDF cannot hold a collection. What is no collection
// gives a file without tables.
std::string FirstFontOfCollection(std::string_view collection);

}  // namespace kiv::pdf
