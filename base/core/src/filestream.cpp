#include <kiv/core/filestream.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/core/random.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

constexpr int MaxSymbolicLinks = 32;

struct TModeInfo {
  const char* Verb;
  int Flags;
  const char* StdioMode;
};

// By TFileMode.
constexpr TModeInfo Modes[] = {
    {"open", O_RDONLY, "rb"},
    {"create", O_WRONLY | O_CREAT | O_TRUNC, "wb"},
    {"append to", O_WRONLY | O_CREAT | O_APPEND, "ab"},
};

// The system would read a path only up to its first NUL, and so find another file.
std::string CheckedPath(std::string_view path, TFileMode mode) {
  if (Contains(path, '\0')) throw EFileError(Modes[mode].Verb, path, EINVAL);
  return std::string(path);
}

TDescriptor Open(std::string_view path, TFileMode mode) {
  const std::string name = CheckedPath(path, mode);
  TDescriptor descriptor(open(name.c_str(), Modes[mode].Flags | O_CLOEXEC, 0666));
  if (!descriptor) throw EFileError(Modes[mode].Verb, path, errno);
  return descriptor;
}

// Where a chain of symbolic links ends, even if nothing is there yet.
std::string FollowLinks(std::filesystem::path path) {
  for (int i = 0; i < MaxSymbolicLinks; ++i) {
    std::error_code notALink;
    const std::filesystem::path content = std::filesystem::read_symlink(path, notALink);
    if (notALink) return path;
    path = path.parent_path() / content;
  }
  throw EFileError("create", path.native(), ELOOP);
}

}  // namespace

TFileStream::TFileStream(std::string_view path, TFileMode mode) : TFileStream(Open(path, mode), path, mode) {}

TFileStream::TFileStream(TDescriptor descriptor, std::string_view path, TFileMode mode)
    : FPath(path), FMode(mode), FFile(fdopen(descriptor.Get(), Modes[mode].StdioMode)) {
  if (!FFile) throw EFileError(Modes[mode].Verb, path, errno);
  descriptor.Release();
}

std::FILE* TFileStream::File() const {
  if (!FFile) throw EFileError("use", FPath, EBADF);
  return FFile.get();
}

size_t TFileStream::Read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return 0;
  const size_t count = std::fread(buffer.data(), 1, buffer.size(), File());
  if (std::ferror(File())) throw EFileError("read", FPath, errno);
  return count;
}

size_t TFileStream::Write(TByteSpan bytes) {
  if (bytes.empty()) return 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), File()) != bytes.size())
    throw EFileError("write", FPath, errno);
  return bytes.size();
}

int64_t TFileStream::Position() const {
  const off_t position = ftello(File());
  if (position < 0) throw EFileError("seek in", FPath, errno);
  return position;
}

void TFileStream::SetPosition(int64_t position) {
  if (fseeko(File(), position, SEEK_SET) != 0) throw EFileError("seek in", FPath, errno);
}

int64_t TFileStream::Size() const {
  struct stat status {};
  if (FMode != fmOpenRead && std::fflush(File()) != 0) throw EFileError("write", FPath, errno);
  if (fstat(fileno(File()), &status) != 0) throw EFileError("measure", FPath, errno);
  return status.st_size;
}

void TFileStream::Flush() {
  if (std::fflush(File()) != 0) throw EFileError("write", FPath, errno);
}

void TFileStream::Sync() {
  Flush();
  if (fsync(fileno(File())) != 0) throw EFileError("write", FPath, errno);
}

void TFileStream::Close() {
  if (FFile && CloseFile(FFile.release()) != 0) throw EFileError("write", FPath, errno);
}

TFileReplacement::TFileReplacement(std::string_view path, mode_t permissions)
    : FTarget(CheckedPath(path, fmCreate)) {
  struct stat old {};
  FReplaces = stat(FTarget.c_str(), &old) == 0;
  if (FReplaces && !S_ISREG(old.st_mode)) {
    FStream.emplace(path, fmCreate);
    return;
  }
  // Renaming would succeed over a file that its owner has protected against writing.
  if (FReplaces && access(FTarget.c_str(), W_OK) != 0) throw EFileError("replace", path, errno);

  FTarget = FollowLinks(FTarget);
  FTemporary = JoinPath(ExtractFileDir(FTarget), Concat(".", EncodeHex(RandomBytes(8)), ".tmp"));
  TDescriptor descriptor(
      open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, FReplaces ? 0600 : permissions));
  if (!descriptor) throw EFileError("create", path, errno);
  TScopeExit discard([this] { unlink(FTemporary.c_str()); });

  if (FReplaces) {
    // Only root may give a file away; for anyone else it is enough to have tried.
    [[maybe_unused]] const int ignored = fchown(descriptor.Get(), old.st_uid, old.st_gid);
    if (fchmod(descriptor.Get(), old.st_mode & 07777) != 0) throw EFileError("replace", path, errno);
  }
  FStream.emplace(std::move(descriptor), path, fmCreate);
  discard.Dismiss();
}

TFileReplacement::~TFileReplacement() {
  if (!FTemporary.empty()) unlink(FTemporary.c_str());
}

void TFileReplacement::Commit() {
  if (FReplaces && !FTemporary.empty()) FStream->Sync();
  FStream->Close();
  if (FTemporary.empty()) return;
  if (rename(FTemporary.c_str(), FTarget.c_str()) != 0) throw EFileError("replace", FTarget, errno);
  FTemporary.clear();
}

}  // namespace kiv
