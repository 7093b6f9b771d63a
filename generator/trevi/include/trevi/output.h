// Files that a run writes, all of them or none.

#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevi {

class TUndoRecord;

// A set of files that appear together. Add writes each into a new file beside its target; Commit renames them
// over the targets. A symbolic link at a target is replaced, never followed. If anything fails, or Commit is
// never called, every target is as it was, and the folders that Add created are removed again.
//
// A file that is replaced keeps its permissions. For one thread at a time; AbandonOutputFiles undoes what a
// signal interrupts.
class TOutputFiles {
 public:
  TOutputFiles() = default;
  TOutputFiles(const TOutputFiles&) = delete;
  TOutputFiles& operator=(const TOutputFiles&) = delete;
  ~TOutputFiles();

  // Creates the folders that lead to `path`. Content added again for a path replaces what was added before.
  // Raises kiv::EFileError if the file cannot be written or a directory is at `path`, and ETrevi if a device
  // or a pipe is there, or a link to anything but a regular file. A link to nothing is replaced.
  void Add(std::string_view path, std::string_view content);
  // The same with the content in pieces, one after the other, so that a large text need not be one string.
  void Add(std::string_view path, std::span<const std::string_view> pieces);

  // The same for content that is made piece by piece: `write` is called once, with a function that appends a
  // piece to the new file, so that the whole content is never held at once.
  using TPieceWriter = std::function<void(std::string_view piece)>;
  void Add(std::string_view path, const std::function<void(const TPieceWriter& piece)>& write);

  // Raises kiv::EFileError if a target cannot be replaced; then none is.
  void Commit();

 private:
  struct TPending {
    std::string Target;
    std::string Temporary;
    std::string Backup;  // A second name of the old file while Commit runs; empty if there is none.
    bool Placed = false;
    TUndoRecord* Undo = nullptr;  // The same, for a signal; null if a path is too long for it.
  };

  struct TFolder {
    std::string Path;
    TUndoRecord* Undo = nullptr;
  };

  void KeepOldFile(TPending& file);
  void CreateFolders(std::string_view path);
  void Rollback() noexcept;

  std::vector<TPending> FFiles;
  std::vector<TFolder> FCreatedFolders;
};

// Undoes every set of files that is being written, in any thread, as if it had failed, and leaves nothing of
// its own behind: no new file, no second name of an old one, no folder it created. For a handler of a signal
// such as SIGTERM, which then ends the process: it makes only async-signal-safe calls. A set that it undoes
// must not be used afterwards.
void AbandonOutputFiles() noexcept;

// One file written as a set of its own.
void WriteOutputFile(std::string_view path, std::string_view content);

}  // namespace trevi
