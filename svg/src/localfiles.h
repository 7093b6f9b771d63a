// How the resolvers get from a reference to a local file, and which files they may read.

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <kiv/core/errors.h>
#include <kiv/core/stringmap.h>

namespace kivsvg {

// The file that a reference names: without "file://", with its %-escapes decoded and, if it is relative,
// below the directory of `baseURI` or, without one, below `baseDirectory`.
std::string LocalPathOf(std::string_view reference, std::string_view baseURI, std::string_view baseDirectory);

// The absolute form of a path, without "." and "..". It only looks at the text and the current directory.
std::string ExpandFileName(std::string_view path);

// Where a resolver may read: the folder of the document that names a file (of `BaseURI`, or without one of
// `BaseDirectory` or the current directory) and what lies below it, and what lies below `ReadableFolder`,
// which the host chooses ("/" for any file).
struct TReadableFolders {
  std::string_view BaseURI;
  std::string_view BaseDirectory;
  std::string_view ReadableFolder;
};

// A local file that a document names, with its name checked once: symbolic links are followed before it is
// compared with the readable folders, so that a link cannot lead out of them. It is opened below the folder
// that holds it, never by its name, so that a link swapped in after the check leads nowhere, and it must be
// a regular file when it is opened.
class TReadableFile {
 public:
  TReadableFile(std::string_view reference, const TReadableFolders& folders);

  // The absolute name, without "." and "..", by which caches know the file; empty where it may not be read.
  const std::string& Name() const { return FName; }
  explicit operator bool() const { return !FName.empty(); }

  // What reading it gave. A file that is there but cannot be read whole, or holds more than `limit` bytes,
  // gives no content.
  struct TContent {
    bool Opened = false;  // False where it is missing or no regular file.
    std::optional<std::string> Bytes;
  };
  TContent Read(size_t limit) const;

  // The name with every link resolved, if the file can be opened so; empty if not. For a host that opens the
  // file by name, which leaves a window between the two.
  std::string OpenableRealName() const;

 private:
  int Open() const;

  std::string FName;
  std::filesystem::path FRoot;  // The readable folder that holds it, and its path below that folder.
  std::filesystem::path FPart;
};

// The content that a reference stands for to a resolver that takes data: URIs as well as local files: the
// decoded body of the URI, or the file. `Key` names it in a cache, and is empty where nothing may be read.
class TReferencedContent {
 public:
  TReferencedContent(std::string_view reference, const TReadableFolders& folders);

  const std::string& Key() const { return FIsData ? FData : FFile.Name(); }
  bool IsData() const { return FIsData; }
  const std::string& Path() const { return FFile.Name(); }

  TReadableFile::TContent Read(size_t limit) const;

 private:
  bool FIsData;
  std::string FData;
  TReadableFile FFile;
};

// The item that a reference stands for, read once: a cache hit returns what was read before, even if that was
// nothing usable; a file that is missing is looked for again next time. `make` turns the content into the
// item, and may raise a kiv error, which leaves nothing. `loads` counts the files opened.
template <class T, class Make>
T* CachedContent(kiv::TStringMap<std::unique_ptr<T>>& cache, const TReferencedContent& content, size_t limit,
                 int& loads, const Make& make) {
  if (content.Key().empty()) return nullptr;
  if (const auto* known = kiv::FindValue(cache, content.Key())) return known->get();
  const TReadableFile::TContent read = content.Read(limit);
  if (!read.Opened) return nullptr;
  if (!content.IsData()) ++loads;
  std::unique_ptr<T>& item = cache[content.Key()];
  try {
    if (read.Bytes) item = make(*read.Bytes);
  } catch (const kiv::EError&) {
    item.reset();
  }
  return item.get();
}

}  // namespace kivsvg
