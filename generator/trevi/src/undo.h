// What a set of output files would have to undo, kept where a signal handler can reach it.
//
// A handler may call only async-signal-safe functions (POSIX, XSH 2.4.3), and must not read what the code it
// interrupted may be changing. So each file, and each folder that was created for one, has a record of fixed
// buffers in a list whose records are never freed, only reused; its state says when its buffers are whole.

#pragma once

#include <limits.h>

#include <atomic>
#include <string_view>

namespace trevi {

class TUndoRecord {
 public:
  // A record in the state rsWriting, or null if a path does not fit; the file is then written all the same,
  // and only a signal leaves it behind.
  static TUndoRecord* ForFile(std::string_view target, std::string_view temporary);
  static TUndoRecord* ForFolder(std::string_view folder);

  // The second name of the old file, before it is given; false, and none, if the path does not fit.
  bool SetBackup(std::string_view backup);
  void ClearBackup() { FHasBackup = false; }
  void SetPlaced() { FPlaced = true; }
  // The file replaces its target now: a signal only removes the second name of the old one.
  void SetCommitted() { FState = rsCommitted; }
  // The record can be reused; what it describes is done or undone.
  void Release() { FState = rsFree; }

  // Undoes every record that is not released: removes the new files and the folders made for them, and gives
  // each target its old file back, or finishes a set that was committed. Async-signal-safe.
  static void UndoAll() noexcept;

 private:
  enum TState : int { rsFree, rsClaimed, rsWriting, rsCommitted };

  static TUndoRecord* Claim();
  void UndoFile() const noexcept;

  std::atomic<int> FState = rsClaimed;
  std::atomic<bool> FPlaced = false;
  std::atomic<bool> FFolder = false;
  std::atomic<bool> FHasBackup = false;
  TUndoRecord* FNext = nullptr;
  char FTarget[PATH_MAX] = "";
  char FTemporary[PATH_MAX] = "";
  char FBackup[PATH_MAX] = "";
};

}  // namespace trevi
