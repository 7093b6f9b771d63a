#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::pdf {

// A TrueType or OpenType font with the outlines of only these glyphs and of those that they are built from.
// With `keepIndices` each keeps its index, so that text written before the subset was made still selects it;
// without, the glyphs are renumbered, as suits CID-keyed CFF outlines, whose glyphs keep their character ids.
// Tables that a PDF viewer does not read are left out. Empty if the font cannot be subset.
std::string SubsetFont(std::string_view font, std::span<const unsigned> glyphs, bool keepIndices);

// The CFF table of an OpenType font; empty if it has none.
std::string CFFTableOf(std::string_view font);

// The character ids of all glyphs of a CID-keyed CFF font, sorted; empty if FreeType cannot read it.
std::vector<unsigned> CharacterIdsIn(std::string_view font);

// A font of a collection, counted from 0, as a file of its own; a PDF cannot hold a collection. What is no
// collection, or has no such font, gives a file without tables.
std::string FontOfCollection(std::string_view collection, unsigned index);

}  // namespace kiv::pdf
