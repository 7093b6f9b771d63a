// Each file goes first into a new file with a random name in its target's folder. Commit gives each old file
// a second name (a hard link, or a rename where links are not allowed), renames the new files over their
// targets, and then drops the second names. rename(2) replaces a symbolic link at the target instead of
// following it, and a failure on the way is undone through the second names.

#include <trevi/output.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/core/filestream.h>
#include <kiv/core/format.h>
#include <kiv/core/random.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>
#include <trevi/types.h>

namespace trevi {
namespace {

std::string NewNameBeside(std::string_view path, std::string_view extension) {
  return kiv::JoinPath(kiv::ExtractFileDir(path),
                       kiv::Concat(".", kiv::EncodeHex(kiv::RandomBytes(8)), extension));
}

// What is at the path, without following a link; false if nothing is.
bool TryLinkStatus(const std::string& path, struct stat& status) {
  if (lstat(path.c_str(), &status) == 0) return true;
  if (errno != ENOENT) throw kiv::EFileError("create", path, errno);
  return false;
}

// Only a regular file is replaced, or a link to one, or a link to nothing. Writing into a device or a pipe is
// no file's job, and replacing one, or a link to one, would harm what uses it, as /dev/stdout.
void CheckReplaceable(const std::string& path, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) throw kiv::EFileError("create", path, EISDIR);
  if (S_ISREG(status.st_mode)) return;
  if (!S_ISLNK(status.st_mode))
    throw ETrevi(kiv::Format("Cannot replace \"%s\": it is not a regular file", path));
  struct stat linked {};
  if (stat(path.c_str(), &linked) != 0 || S_ISREG(linked.st_mode)) return;
  std::error_code ignored;
  throw ETrevi(kiv::Format("Cannot replace \"%s\": it is a link to \"%s\", which is not a regular file", path,
                           std::filesystem::read_symlink(path, ignored).string()));
}

// Gives the new file the permissions of the one it replaces.
void TakeOver(const kiv::TDescriptor& file, const struct stat& old, const std::string& path) {
  // Only root may give a file away; for anyone else it is enough to have tried.
  [[maybe_unused]] const int ignored = fchown(file.Get(), old.st_uid, old.st_gid);
  if (fchmod(file.Get(), old.st_mode & 07777) != 0) throw kiv::EFileError("replace", path, errno);
}

}  // namespace

TOutputFiles::~TOutputFiles() { Rollback(); }

void TOutputFiles::Add(std::string_view path, std::string_view content) {
  if (kiv::Contains(path, '\0')) throw kiv::EFileError("create", path, EINVAL);
  TPending file{.Target = std::string(path)};
  struct stat old {};
  const bool replaces = TryLinkStatus(file.Target, old);
  if (replaces) CheckReplaceable(file.Target, old);
  // Renaming would succeed over a file that its owner has protected against writing.
  if (replaces && S_ISREG(old.st_mode) && access(file.Target.c_str(), W_OK) != 0)
    throw kiv::EFileError("replace", path, errno);
  if (!replaces) CreateFolders(kiv::ExtractFileDir(path));

  file.Temporary = NewNameBeside(path, ".tmp");
  kiv::TDescriptor descriptor(
      open(file.Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!descriptor) throw kiv::EFileError("create", path, errno);
  kiv::TScopeExit discard([&] { unlink(file.Temporary.c_str()); });
  if (replaces && S_ISREG(old.st_mode)) TakeOver(descriptor, old, file.Target);

  kiv::TFileStream stream(std::move(descriptor), path, kiv::fmCreate);
  stream.WriteText(content);
  if (replaces) stream.Sync();
  stream.Close();

  const auto same = std::ranges::find(FFiles, file.Target, &TPending::Target);
  if (same != FFiles.end()) {
    unlink(same->Temporary.c_str());
    same->Temporary = std::move(file.Temporary);
  } else {
    FFiles.push_back(std::move(file));
  }
  discard.Dismiss();
}

void TOutputFiles::Commit() {
  try {
    for (TPending& file : FFiles) KeepOldFile(file);
    for (TPending& file : FFiles) {
      if (rename(file.Temporary.c_str(), file.Target.c_str()) != 0)
        throw kiv::EFileError("replace", file.Target, errno);
      file.Placed = true;
    }
  } catch (...) {
    Rollback();
    throw;
  }
  for (const TPending& file : FFiles) {
    if (!file.Backup.empty()) unlink(file.Backup.c_str());
  }
  FFiles.clear();
  FCreatedFolders.clear();
}

void TOutputFiles::KeepOldFile(TPending& file) {
  struct stat old {};
  if (!TryLinkStatus(file.Target, old)) return;
  file.Backup = NewNameBeside(file.Target, ".old");
  // Without AT_SYMLINK_FOLLOW, a link is given a second name itself.
  if (linkat(AT_FDCWD, file.Target.c_str(), AT_FDCWD, file.Backup.c_str(), 0) != 0 &&
      rename(file.Target.c_str(), file.Backup.c_str()) != 0) {
    const int error = errno;
    file.Backup.clear();
    throw kiv::EFileError("replace", file.Target, error);
  }
}

void TOutputFiles::CreateFolders(std::string_view path) {
  std::vector<std::string> missing;
  for (std::string folder(path); !folder.empty() && !kiv::DirectoryExists(folder);) {
    missing.push_back(folder);
    const std::string_view parent = kiv::ExtractFileDir(folder);
    if (parent.size() >= folder.size()) break;
    folder = parent;
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (mkdir(folder->c_str(), 0777) != 0) throw kiv::EFileError("create", *folder, errno);
    FCreatedFolders.push_back(*folder);
  }
}

// Works backwards, so that a target named twice gets its oldest content back.
void TOutputFiles::Rollback() noexcept {
  for (auto file = FFiles.rbegin(); file != FFiles.rend(); ++file) {
    if (!file->Placed) unlink(file->Temporary.c_str());
    if (!file->Backup.empty()) {
      rename(file->Backup.c_str(), file->Target.c_str());
      unlink(file->Backup.c_str());  // Renaming a name over another name of the same file leaves both.
    } else if (file->Placed) {
      unlink(file->Target.c_str());
    }
  }
  FFiles.clear();
  for (auto folder = FCreatedFolders.rbegin(); folder != FCreatedFolders.rend(); ++folder)
    rmdir(folder->c_str());
  FCreatedFolders.clear();
}

void WriteOutputFile(std::string_view path, std::string_view content) {
  TOutputFiles files;
  files.Add(path, content);
  files.Commit();
}

}  // namespace trevi
