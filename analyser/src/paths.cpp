/*
 * Normalizes paths and lists folders. The file-system calls take an error_code, so a failure
 * yields the path as written or the names read so far.
 */
#include "paths.h"

#include <algorithm>
#include <filesystem>

#include <kiv/core/files.h>
#include <kiv/core/text.h>

namespace kivsonar {

namespace fs = std::filesystem;

std::string AbsolutePath(std::string_view path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path.empty() ? "." : path, error);
  std::string normal = (error ? fs::path(path) : absolute).lexically_normal();
  // lexically_normal keeps a trailing slash, so "/a/b/../" gives "/a/" and then "/a". The size
  // test spares the root "/".
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return normal;
}

std::string PathFrom(std::string_view folder, std::string_view written) {
  const std::string path = kiv::ReplaceAll(written, "\\", "/");
  return path.starts_with('/') ? path : kiv::JoinPath(folder, path);
}

std::vector<std::string> ListFolder(std::string_view folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entry(folder.empty() ? "." : folder, error);
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    names.push_back(entry->path().filename());
  }
  // The file system promises no order, so sorting makes the result repeatable.
  std::ranges::sort(names);
  return names;
}

}  // namespace kivsonar
