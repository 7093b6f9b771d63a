#include "localfiles.h"

#include <algorithm>
#include <filesystem>

#include <kiv/core/files.h>
#include <kiv/core/text.h>

namespace kivsvg {
namespace {

namespace fs = std::filesystem;

std::string_view WithoutFileScheme(std::string_view reference) {
  constexpr std::string_view Scheme = "file://";
  return reference.substr(reference.starts_with(Scheme) ? Scheme.size() : 0);
}

// The name with every symbolic link followed, as far as the name exists.
fs::path RealPathOf(std::string_view path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::path() : real.lexically_normal();
}

bool Lies(const fs::path& path, std::string_view folder) {
  if (folder.empty() || path.empty()) return false;
  fs::path root = RealPathOf(folder);
  if (root.empty()) return false;
  if (!root.has_filename()) root = root.parent_path();  // "/a/" compares as "/a".
  auto pathPart = path.begin();
  for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++pathPart) {
    if (pathPart == path.end() || *pathPart != *rootPart) return false;
  }
  return true;
}

}  // namespace

std::string LocalPathOf(std::string_view reference, std::string_view baseURI,
                        std::string_view baseDirectory) {
  const std::string_view path = WithoutFileScheme(kiv::Trim(reference));
  if (path.starts_with('/')) return std::string(path);
  return kiv::JoinPath(baseURI.empty() ? baseDirectory : kiv::ExtractFileDir(WithoutFileScheme(baseURI)),
                       path);
}

std::string ExpandFileName(std::string_view path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

std::string ReadablePathOf(std::string_view reference, std::string_view baseURI,
                           std::string_view baseDirectory, std::string_view readableFolder) {
  std::string path = ExpandFileName(LocalPathOf(reference, baseURI, baseDirectory));
  std::string home(baseURI.empty() ? baseDirectory : kiv::ExtractFileDir(WithoutFileScheme(baseURI)));
  if (home.empty()) home = ".";
  const fs::path real = RealPathOf(path);
  return Lies(real, home) || Lies(real, readableFolder) ? path : "";
}

}  // namespace kivsvg
