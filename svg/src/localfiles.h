// How the resolvers get from a reference to a local file.

#pragma once

#include <string>
#include <string_view>

namespace kivsvg {

// The file that a reference names: without "file://" and, if it is relative, below the directory of `baseURI`
// or, without one, below `baseDirectory`.
std::string LocalPathOf(std::string_view reference, std::string_view baseURI, std::string_view baseDirectory);

// The absolute form of a path, without "." and "..". It only looks at the text and the current directory.
std::string ExpandFileName(std::string_view path);

}  // namespace kivsvg
