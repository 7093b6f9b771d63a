// How the resolvers get from a reference to a local file, and which files they may read.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivsvg {

// The file that a reference names: without "file://" and, if it is relative, below the directory of `baseURI`
// or, without one, below `baseDirectory`.
std::string LocalPathOf(std::string_view reference, std::string_view baseURI, std::string_view baseDirectory);

// The absolute form of a path, without "." and "..". It only looks at the text and the current directory.
std::string ExpandFileName(std::string_view path);

// The absolute name of the file that a reference names, or empty where the resolver may not read it. A
// drawing reads only what lies in the folder of the document that names the file (of `baseURI`, or without
// one of `baseDirectory` or the current directory) or below it, and what lies below `readableFolder`, which
// the host chooses ("/" for any file). Symbolic links are followed before the names are compared, so that a
// link cannot lead out of the folder.
std::string ReadablePathOf(std::string_view reference, std::string_view baseURI,
                           std::string_view baseDirectory, std::string_view readableFolder);

// The content of the regular file that ReadablePathOf gave, or nothing where it is missing, may not be read,
// is no regular file or holds more than `limit` bytes. The file is opened below the folder that was checked,
// so that a link swapped in after the check cannot lead out of it.
std::optional<std::string> ReadReadableFile(std::string_view path, std::string_view baseURI,
                                            std::string_view baseDirectory, std::string_view readableFolder,
                                            size_t limit);

// The name of that file with every link resolved, if it can be opened so; empty if not. For a host that opens
// the file by name, which leaves a window between the two.
std::string ResolvedReadablePath(std::string_view path, std::string_view baseURI,
                                 std::string_view baseDirectory, std::string_view readableFolder);

}  // namespace kivsvg
