// The family names that a font file may have, read without opening it as a face.

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivsvg {

// Every name that FreeType may give the first face of the file as its family: the family names of an
// OpenType or TrueType file (or of a collection's first font) in both of the ways that FreeType turns them
// into bytes, the family name of a binary Type 1 file, and the file's stem. Empty if the file is of
// another kind or the names cannot be read plainly, so that only FreeType can tell.
std::optional<std::vector<std::string>> SVGPossibleFamilyNames(const std::string& fileName);

}  // namespace kivsvg
