// Each file goes first into a new file with a random name in its target's folder. Commit gives each old file
// a second name (a hard link, or a rename where links are not allowed), renames the new files over their
// targets, and then drops the second names. rename(2) replaces a symbolic link at the target instead of
// following it, and a failure on the way is undone through the second names. A signal handler can do the same
// through the records of undo.h, which mirror each step.

#include <trevi/output.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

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

#include "undo.h"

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

// Commit gives an old file a second name and removes it again, and a failure removes the new files: a folder
// that lets names be added but not removed would keep them. Such are a folder marked append-only or
// immutable, and a sticky one, as /tmp, where another user's file cannot be replaced.
void CheckNamesCanGo(const std::string& path, const struct stat* old) {
  const std::string folder = kiv::ExtractFileDir(path).empty() ? "." : std::string(kiv::ExtractFileDir(path));
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return;  // Created later.
  const uid_t user = geteuid();
  if ((status.st_mode & S_ISVTX) != 0 && old != nullptr && user != 0 && status.st_uid != user &&
      old->st_uid != user) {
    throw kiv::EFileError("replace", path, EPERM);
  }
#ifdef FS_IOC_GETFLAGS
  const kiv::TDescriptor descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (descriptor && ioctl(descriptor.Get(), FS_IOC_GETFLAGS, &flags) == 0 &&
      (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
    throw kiv::EFileError(old != nullptr ? "replace" : "create", path, EPERM);
  }
#endif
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
  const std::string_view pieces[] = {content};
  Add(path, pieces);
}

void TOutputFiles::Add(std::string_view path, std::span<const std::string_view> pieces) {
  Add(path, [&](const TPieceWriter& write) {
    for (const std::string_view piece : pieces) write(piece);
  });
}

void TOutputFiles::Add(std::string_view path, const std::function<void(const TPieceWriter& piece)>& write) {
  if (kiv::Contains(path, '\0')) throw kiv::EFileError("create", path, EINVAL);
  TPending file{.Target = std::string(path)};
  struct stat old {};
  const bool replaces = TryLinkStatus(file.Target, old);
  if (replaces) CheckReplaceable(file.Target, old);
  // Renaming would succeed over a file that its owner has protected against writing.
  if (replaces && S_ISREG(old.st_mode) && access(file.Target.c_str(), W_OK) != 0)
    throw kiv::EFileError("replace", path, errno);
  CheckNamesCanGo(file.Target, replaces ? &old : nullptr);
  if (!replaces) CreateFolders(kiv::ExtractFileDir(path));

  file.Temporary = NewNameBeside(path, ".tmp");
  file.Undo = TUndoRecord::ForFile(file.Target, file.Temporary);
  kiv::TScopeExit release([&] {
    if (file.Undo != nullptr) file.Undo->Release();
  });
  kiv::TDescriptor descriptor(
      open(file.Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!descriptor) throw kiv::EFileError("create", path, errno);
  kiv::TScopeExit discard([&] { unlink(file.Temporary.c_str()); });
  if (replaces && S_ISREG(old.st_mode)) TakeOver(descriptor, old, file.Target);

  kiv::TFileStream stream(std::move(descriptor), path, kiv::fmCreate);
  write([&](std::string_view piece) { stream.WriteText(piece); });
  if (replaces) stream.Sync();
  stream.Close();

  const auto same = std::ranges::find(FFiles, file.Target, &TPending::Target);
  if (same != FFiles.end()) {
    unlink(same->Temporary.c_str());
    if (same->Undo != nullptr) same->Undo->Release();
    same->Temporary = std::move(file.Temporary);
    same->Undo = file.Undo;
  } else {
    FFiles.push_back(std::move(file));
  }
  discard.Dismiss();
  release.Dismiss();
}

void TOutputFiles::Commit() {
  try {
    for (TPending& file : FFiles) KeepOldFile(file);
    for (TPending& file : FFiles) {
      if (file.Undo != nullptr) file.Undo->SetPlaced();
      if (rename(file.Temporary.c_str(), file.Target.c_str()) != 0)
        throw kiv::EFileError("replace", file.Target, errno);
      file.Placed = true;
    }
  } catch (...) {
    Rollback();
    throw;
  }
  // With signals held, so that a handler finds the whole set committed or none of it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  for (const TPending& file : FFiles) {
    if (file.Undo != nullptr) file.Undo->SetCommitted();
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  for (const TFolder& folder : FCreatedFolders) {
    if (folder.Undo != nullptr) folder.Undo->Release();
  }
  for (const TPending& file : FFiles) {
    if (!file.Backup.empty()) unlink(file.Backup.c_str());
    if (file.Undo != nullptr) file.Undo->Release();
  }
  FFiles.clear();
  FCreatedFolders.clear();
}

void TOutputFiles::KeepOldFile(TPending& file) {
  struct stat old {};
  if (!TryLinkStatus(file.Target, old)) return;
  file.Backup = NewNameBeside(file.Target, ".old");
  if (file.Undo != nullptr && !file.Undo->SetBackup(file.Backup)) {
    file.Undo->Release();
    file.Undo = nullptr;
  }
  // Without AT_SYMLINK_FOLLOW, a link is given a second name itself.
  if (linkat(AT_FDCWD, file.Target.c_str(), AT_FDCWD, file.Backup.c_str(), 0) != 0 &&
      rename(file.Target.c_str(), file.Backup.c_str()) != 0) {
    const int error = errno;
    file.Backup.clear();
    if (file.Undo != nullptr) file.Undo->ClearBackup();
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
    TUndoRecord* undo = TUndoRecord::ForFolder(*folder);
    if (mkdir(folder->c_str(), 0777) != 0) {
      const int error = errno;
      if (undo != nullptr) undo->Release();
      throw kiv::EFileError("create", *folder, error);
    }
    FCreatedFolders.push_back({*folder, undo});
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
    if (file->Undo != nullptr) file->Undo->Release();
  }
  FFiles.clear();
  for (auto folder = FCreatedFolders.rbegin(); folder != FCreatedFolders.rend(); ++folder) {
    rmdir(folder->Path.c_str());
    if (folder->Undo != nullptr) folder->Undo->Release();
  }
  FCreatedFolders.clear();
}

void AbandonOutputFiles() noexcept { TUndoRecord::UndoAll(); }

void WriteOutputFile(std::string_view path, std::string_view content) {
  TOutputFiles files;
  files.Add(path, content);
  files.Commit();
}

}  // namespace trevi
