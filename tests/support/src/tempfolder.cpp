/*
 * Makes a uniquely named folder, fills it on request and deletes it at the end.
 */
#include <kiv/test/tempfolder.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <kiv/core/errors.h>
#include <kiv/core/files.h>

namespace kiv::test {

TTempFolder::TTempFolder() : FPath(std::filesystem::temp_directory_path() / "kiv-XXXXXX") {
  // mkdtemp replaces the X's inside FPath itself, which then holds the real name.
  if (mkdtemp(FPath.data()) == nullptr) throw EFileError("create", FPath, errno);
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  // The overload with an error code reports failure without throwing, as a destructor must.
  std::filesystem::remove_all(FPath, ignored);
}

std::string TTempFolder::PathOf(std::string_view name) const { return JoinPath(FPath, name); }

std::string TTempFolder::Write(std::string_view name, std::string_view content) const {
  std::string path = PathOf(name);
  ForceDirectories(ExtractFileDir(path));
  WriteFile(path, content);
  return path;
}

}  // namespace kiv::test
