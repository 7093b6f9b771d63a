// Whole files, and their names. Whatever the operating system refuses raises EFileError.

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/stream.h>

namespace kiv {

// The bytes of a file. Raises EReadError if there are more than `limit`.
std::string ReadFile(std::string_view path, size_t limit = NoSizeLimit);

// Creates or replaces a file. After a failure, the old one is as it was (see TFileReplacement).
void WriteFile(std::string_view path, std::string_view content);

// Whether something other than a directory, or a directory, is there. Symbolic links are followed.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);

// Whether a regular file is there: false for a directory, a device or a pipe, whose reading might never end.
// Symbolic links are followed.
bool IsRegularFile(std::string_view path);

// Creates a directory, and those that lead to it, unless it exists or the path is empty.
void ForceDirectories(std::string_view path);

// The parts of "a/b.tar.gz" are "a", "b.tar.gz" and ".gz"; a part that is absent is empty. These only look at
// the text, and return views of it.
std::string_view ExtractFileDir(std::string_view path);
std::string_view ExtractFileName(std::string_view path);
std::string_view ExtractFileExt(std::string_view path);

// The two with one "/" between them, or only the name if the directory is empty.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace kiv
