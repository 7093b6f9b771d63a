/*
 * Claims, fills and plays back undo records in a linked list that starts at Records and grows only
 * at its head. ForFile and ForFolder fill a claimed record before they set it to rsWriting, and
 * UndoAll passes over records that are free or only claimed. Files are undone before folders,
 * because rmdir removes only an empty folder.
 */
#include "undo.h"

#include <stdio.h>
#include <unistd.h>

#include <cstring>

namespace trevi {
namespace {

std::atomic<TUndoRecord*> Records = nullptr;

// Copies with a terminating NUL; false if it does not fit.
bool CopyPath(char (&buffer)[PATH_MAX], std::string_view path) {
  if (path.size() >= PATH_MAX) return false;
  std::memcpy(buffer, path.data(), path.size());
  buffer[path.size()] = '\0';
  return true;
}

}  // namespace

TUndoRecord* TUndoRecord::Claim() {
  for (TUndoRecord* record = Records.load(); record != nullptr; record = record->FNext) {
    // Reset for each record, since a failed exchange stores the state it found in this variable.
    int free = rsFree;
    if (record->FState.compare_exchange_strong(free, rsClaimed)) return record;
  }
  auto* record = new TUndoRecord;
  record->FNext = Records.load();
  // A failed exchange puts the current head into FNext, so the empty body simply tries again with
  // the right successor.
  while (!Records.compare_exchange_weak(record->FNext, record)) {
  }
  return record;
}

TUndoRecord* TUndoRecord::ForFile(std::string_view target, std::string_view temporary) {
  TUndoRecord* record = Claim();
  record->FPlaced = false;
  record->FFolder = false;
  record->FHasBackup = false;
  if (!CopyPath(record->FTarget, target) || !CopyPath(record->FTemporary, temporary)) {
    record->Release();
    return nullptr;
  }
  // Must come last: from here on UndoAll may read the buffers and flags.
  record->FState = rsWriting;
  return record;
}

TUndoRecord* TUndoRecord::ForFolder(std::string_view folder) {
  TUndoRecord* record = Claim();
  record->FPlaced = false;
  record->FHasBackup = false;
  record->FFolder = true;
  if (!CopyPath(record->FTarget, folder)) {
    record->Release();
    return nullptr;
  }
  record->FState = rsWriting;
  return record;
}

bool TUndoRecord::SetBackup(std::string_view backup) {
  FHasBackup = false;  // Until the buffer is whole.
  FHasBackup = CopyPath(FBackup, backup);
  return FHasBackup;
}

// As TOutputFiles::Rollback does, with the records' buffers.
void TUndoRecord::UndoFile() const noexcept {
  if (FState == rsCommitted) {
    if (FHasBackup) unlink(FBackup);
    return;
  }
  unlink(FTemporary);
  if (FHasBackup) {
    rename(FBackup, FTarget);
    // If both names still belong to the same file, POSIX rename does nothing and leaves both, so
    // the backup name has to be removed here.
    unlink(FBackup);
  } else if (FPlaced) {
    unlink(FTarget);
  }
}

void TUndoRecord::UndoAll() noexcept {
  size_t folders = 0;
  for (const TUndoRecord* record = Records.load(); record != nullptr; record = record->FNext) {
    const int state = record->FState;
    if (state != rsWriting && state != rsCommitted) continue;
    if (record->FFolder) {
      ++folders;
    } else {
      record->UndoFile();
    }
  }
  // A folder goes once the folders in it have gone; each round removes at least the deepest.
  for (size_t round = 0; round < folders; ++round) {
    for (const TUndoRecord* record = Records.load(); record != nullptr; record = record->FNext) {
      if (record->FFolder && record->FState == rsWriting) rmdir(record->FTarget);
    }
  }
}

}  // namespace trevi
