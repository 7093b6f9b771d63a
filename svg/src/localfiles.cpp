#include "localfiles.h"

#include <filesystem>

#include <kiv/core/files.h>
#include <kiv/core/text.h>

namespace kivsvg {
namespace {

std::string_view WithoutFileScheme(std::string_view reference) {
  constexpr std::string_view Scheme = "file://";
  return reference.substr(reference.starts_with(Scheme) ? Scheme.size() : 0);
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
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

}  // namespace kivsvg
