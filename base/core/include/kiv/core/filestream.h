// Streams on files. Whatever the operating system refuses raises EFileError, as does a NUL in a path.

#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <kiv/core/handle.h>
#include <kiv/core/stream.h>

namespace kiv {

enum TFileMode : uint8_t {
  fmOpenRead,  // Read an existing file.
  fmCreate,    // Write a new file, or an existing one after emptying it. See also TFileReplacement.
  fmAppend,    // Write at the end of a file, which is created if need be.
};

// A buffered stream on a file.
class TFileStream final : public TStream {
 public:
  explicit TFileStream(std::string_view path, TFileMode mode = fmOpenRead);

  // Takes over a descriptor that was opened for `mode`. The path only appears in messages.
  TFileStream(TDescriptor descriptor, std::string_view path, TFileMode mode);

  size_t Read(std::span<uint8_t> buffer) override;
  size_t Write(TByteSpan bytes) override;
  int64_t Position() const override;
  void SetPosition(int64_t position) override;
  int64_t Size() const override;

  // Hands what is buffered to the operating system. Sync also waits until it is on the disk.
  void Flush();
  void Sync();

  // A writer must call this: the destructor closes too, but cannot report that the last bytes were lost.
  void Close();

 private:
  static int CloseFile(std::FILE* file) { return std::fclose(file); }
  std::FILE* File() const;

  std::string FPath;
  TFileMode FMode;
  THandle<std::FILE, CloseFile> FFile;
};

// Writes a file so that it is either complete or untouched: into a temporary file beside it, which Commit
// renames. Without a successful Commit, nothing is left behind.
//
// A file that exists keeps its permissions and, where allowed, its owner; a symbolic link is followed and
// stays. A device or pipe cannot be replaced and is written directly.
class TFileReplacement {
 public:
  // A new file gets `permissions`, less the umask.
  explicit TFileReplacement(std::string_view path, mode_t permissions = 0666);
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;
  ~TFileReplacement();

  TStream& Stream() { return *FStream; }
  void Commit();

 private:
  std::string FTarget;
  std::string FTemporary;  // Empty when writing directly, and after Commit.
  bool FReplaces = false;
  std::optional<TFileStream> FStream;
};

}  // namespace kiv
