// What the analyser asks of the file system. Nothing here raises.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivsonar {

// The absolute path without "." and "..". Symbolic links are not resolved.
std::string AbsolutePath(std::string_view path);

// A path written in source text, where "\" may separate, as seen from `folder`.
std::string PathFrom(std::string_view folder, std::string_view written);

// The names in a folder, sorted; none if it cannot be read.
std::vector<std::string> ListFolder(std::string_view folder);

}  // namespace kivsonar
