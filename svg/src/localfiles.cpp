/*
 * Finds the local file that a reference names and reads it only if it lies below a readable
 * folder. The TReadableFile constructor resolves the name once and splits it into a real folder
 * and the part below; Open later descends from that folder by descriptor. Read, OpenableRealName
 * and TReferencedContent all build on this, and an empty FName means that nothing may be read.
 */
#include "localfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <kivsvg/read/reader.h>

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

// An empty folder stays empty instead of becoming the current directory, so an unset
// ReadableFolder permits nothing. "/" is its own parent and survives the trimming.
fs::path RealFolderOf(std::string_view folder) {
  fs::path root = folder.empty() ? fs::path() : RealPathOf(folder);
  if (!root.empty() && !root.has_filename()) root = root.parent_path();  // "/a/" compares as "/a".
  return root;
}

// The part of `path` below `folder`, or nothing if it does not lie there. Both are real paths.
std::optional<fs::path> PartBelow(const fs::path& path, const fs::path& folder) {
  if (folder.empty() || path.empty()) return std::nullopt;
  auto pathPart = path.begin();
  // Compares whole components, so "/a/bc" does not count as below "/a/b". A path equal to the
  // folder leaves an empty part, which OpenBelow refuses.
  for (auto rootPart = folder.begin(); rootPart != folder.end(); ++rootPart, ++pathPart) {
    if (pathPart == path.end() || *pathPart != *rootPart) return std::nullopt;
  }
  fs::path rest;
  for (; pathPart != path.end(); ++pathPart) rest /= *pathPart;
  return rest;
}

// Never empty: without any folder, "." makes the current directory the home.
std::string HomeOf(std::string_view baseURI, std::string_view baseDirectory) {
  std::string home(baseURI.empty() ? baseDirectory : kiv::ExtractFileDir(WithoutFileScheme(baseURI)));
  return home.empty() ? "." : home;
}

// Sole owner of a file descriptor, closed on destruction; -1 stands for none.
class TDescriptor {
 public:
  explicit TDescriptor(int handle = -1) : FHandle(handle) {}
  TDescriptor(TDescriptor&& other) noexcept : FHandle(std::exchange(other.FHandle, -1)) {}
  // The swap leaves the old descriptor to `other`, which closes it when it is destroyed.
  TDescriptor& operator=(TDescriptor&& other) noexcept {
    std::swap(FHandle, other.FHandle);
    return *this;
  }
  ~TDescriptor() {
    if (FHandle >= 0) close(FHandle);
  }
  int Handle() const { return FHandle; }
  int Release() { return std::exchange(FHandle, -1); }
  explicit operator bool() const { return FHandle >= 0; }

 private:
  int FHandle;
};

constexpr int FileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;  // A pipe must not hold the open up.
// Ends the walk on links that form a circle.
constexpr int MaxLinks = 40;

// Opens `part` in `folder` step by step, following links by hand, and never above `folder` nor through an
// absolute link: what the kernel's RESOLVE_BENEATH does, for systems without it.
TDescriptor WalkBelow(int folder, const fs::path& part) {
  // The folders entered so far, innermost last. ".." goes back to the one already open instead of
  // asking the file system for a parent, so the walk cannot rise above the first.
  std::vector<TDescriptor> folders;
  folders.emplace_back(dup(folder));
  std::deque<std::string> rest;
  for (const fs::path& step : part) rest.push_back(step.string());
  int links = 0;
  while (!rest.empty() && folders.back()) {
    const std::string step = std::move(rest.front());
    rest.pop_front();
    if (step.empty() || step == "." || step == "/") continue;
    if (step == "..") {
      if (folders.size() == 1) return TDescriptor();
      folders.pop_back();
      continue;
    }
    const int at = folders.back().Handle();
    // O_NOFOLLOW makes the open fail on a link, which is then read below. Only the last step may
    // be something other than a directory.
    TDescriptor next(openat(at, step.c_str(),
                            (rest.empty() ? FileFlags : O_RDONLY | O_DIRECTORY | O_CLOEXEC) | O_NOFOLLOW));
    if (!next) {
      char target[4096];
      const ssize_t length = readlinkat(at, step.c_str(), target, sizeof target);
      // A missing file ends here too, since it cannot be read as a link. A target that fills the
      // buffer may have been cut off.
      if (length <= 0 || length == sizeof target || target[0] == '/' || ++links > MaxLinks)
        return TDescriptor();
      const fs::path link(std::string(target, length));
      // Pushed in reverse so that the link's steps come first and in order: for "l/x" with `l`
      // leading to "a/b", the rest becomes a, b, x. They start from the folder that holds the
      // link, which is still the innermost.
      for (auto it = std::make_reverse_iterator(link.end()); it != std::make_reverse_iterator(link.begin());
           ++it)
        rest.push_front(it->string());
      continue;
    }
    if (rest.empty()) return next;
    folders.push_back(std::move(next));
  }
  return TDescriptor();
}

TDescriptor OpenBelow(const fs::path& folder, const fs::path& part) {
  const TDescriptor root(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root || part.empty()) return TDescriptor();
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
  open_how how{};
  how.flags = FileFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long handle = syscall(SYS_openat2, root.Handle(), part.c_str(), &how, sizeof how);
  // Only a kernel without this call leads on to WalkBelow. Any other error is a final answer, for
  // a path refused here must not get a second try.
  if (handle >= 0 || errno != ENOSYS) return TDescriptor(static_cast<int>(handle));
#endif
  return WalkBelow(root.Handle(), part);
}

}  // namespace

std::string LocalPathOf(std::string_view reference, std::string_view baseURI,
                        std::string_view baseDirectory) {
  // A reference is a URI (RFC 3986, section 2.1): "my%20picture.png" names "my picture.png".
  const std::string path = kiv::DecodePercent(WithoutFileScheme(kiv::Trim(reference)));
  if (path.starts_with('/')) return path;
  return kiv::JoinPath(baseURI.empty() ? baseDirectory : kiv::ExtractFileDir(WithoutFileScheme(baseURI)),
                       path);
}

std::string ExpandFileName(std::string_view path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

TReadableFile::TReadableFile(std::string_view reference, const TReadableFolders& folders) {
  if (kiv::Trim(reference).empty()) return;
  std::string name = ExpandFileName(LocalPathOf(reference, folders.BaseURI, folders.BaseDirectory));
  if (kiv::Contains(name, '\0')) return;  // An escaped NUL would cut the name short.
  const fs::path real = RealPathOf(name);
  const std::string home = HomeOf(folders.BaseURI, folders.BaseDirectory);
  // The document's own folder comes first, and the first folder that holds the file becomes its
  // root.
  for (const std::string_view folder : {std::string_view(home), folders.ReadableFolder}) {
    fs::path root = RealFolderOf(folder);
    if (std::optional<fs::path> part = PartBelow(real, root)) {
      FName = std::move(name);
      FRoot = std::move(root);
      FPart = std::move(*part);
      return;
    }
  }
}

// The caller must close the descriptor; -1 means that there is none.
int TReadableFile::Open() const {
  if (FName.empty()) return -1;
  TDescriptor file = OpenBelow(FRoot, FPart);
  struct stat status {};
  // Checks the descriptor itself, not the name, so the answer holds for the very file that is
  // read.
  if (!file || fstat(file.Handle(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return file.Release();
}

TReadableFile::TContent TReadableFile::Read(size_t limit) const {
  const TDescriptor file(Open());
  if (!file) return {};
  std::string content;
  char buffer[65536];
  while (true) {
    const ssize_t count = read(file.Handle(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // Checked before appending, so `content` never exceeds the limit, and a file of exactly
    // `limit` bytes passes. With a limit of 100000, reads of 65536 and 34465 bytes make 100001 and
    // give no content.
    if (count < 0 || content.size() + count > limit) return {.Opened = true};
    if (count == 0) return {.Opened = true, .Bytes = std::move(content)};
    content.append(buffer, count);
  }
}

std::string TReadableFile::OpenableRealName() const {
  const TDescriptor file(Open());
  return file ? (FRoot / FPart).string() : "";
}

// FIsData must be declared before the other two, whose initializers read it. For a data URI, FFile
// gets an empty reference and so never opens anything.
TReferencedContent::TReferencedContent(std::string_view reference, const TReadableFolders& folders)
    : FIsData(SVGIsDataURI(reference)),
      FData(FIsData ? kiv::Trim(reference) : std::string_view()),
      FFile(FIsData ? std::string_view() : reference, folders) {}

TReadableFile::TContent TReferencedContent::Read(size_t limit) const {
  if (!FIsData) return FFile.Read(limit);
  std::string body = SVGDataURIBody(FData);
  // The limit applies to the decoded body. Too long a body counts as opened without content, like
  // too large a file, so CachedContent remembers it.
  if (body.size() > limit) return {.Opened = true};
  return {.Opened = true, .Bytes = std::move(body)};
}

}  // namespace kivsvg
