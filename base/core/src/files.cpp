#include <kiv/core/files.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include <kiv/core/filestream.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

bool TryStatus(std::string_view path, struct stat& status) {
  return !Contains(path, '\0') && stat(std::string(path).c_str(), &status) == 0;
}

}  // namespace

// A file that tells its size is read in one piece, and then on to its end, in case it has grown meanwhile;
// one that is larger than the limit is refused before any of it is read. A pipe tells no size, and has no
// position to ask for what remains: it is read as it comes.
std::string ReadFile(std::string_view path, size_t limit) {
  const auto tooLarge = [&] { return EReadError(Format("\"%s\" is larger than %u bytes", path, limit)); };
  TFileStream stream(path);
  const auto size = static_cast<uint64_t>(stream.Size());
  if (size > limit) throw tooLarge();
  std::string text(static_cast<size_t>(size), '\0');
  text.resize(stream.ReadUpTo({reinterpret_cast<uint8_t*>(text.data()), text.size()}));
  if (text.size() < size) return text;
  try {
    text += stream.ReadToEnd(limit - text.size());
  } catch (const EReadError&) {
    throw tooLarge();
  }
  return text;
}

void WriteFile(std::string_view path, std::string_view content) {
  TFileReplacement file(path);
  file.Stream().WriteText(content);
  file.Commit();
}

bool FileExists(std::string_view path) {
  struct stat status {};
  return TryStatus(path, status) && !S_ISDIR(status.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat status {};
  return TryStatus(path, status) && S_ISDIR(status.st_mode);
}

bool IsRegularFile(std::string_view path) {
  struct stat status {};
  return TryStatus(path, status) && S_ISREG(status.st_mode);
}

void ForceDirectories(std::string_view path) {
  if (path.empty()) return;
  if (Contains(path, '\0')) throw EFileError("create", path, EINVAL);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) throw EFileError("create", path, error.value());
}

std::string_view ExtractFileDir(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == path.npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string_view ExtractFileName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? path : path.substr(slash + 1);
}

std::string_view ExtractFileExt(std::string_view path) {
  const std::string_view name = ExtractFileName(path);
  const size_t dot = name.rfind('.');
  return dot == name.npos ? std::string_view() : name.substr(dot);
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  return Concat(directory, directory.empty() || directory.ends_with('/') ? "" : "/", name);
}

}  // namespace kiv
