#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <ledra/changetracking.h>

#include "manager/interfaceprobe.h"
#include "manager/pointermap.h"

namespace ledra {

// What objects held before the manager wrote into them, so that they can follow the database back when a
// transaction fails. It observes each TPersistent, and forgets one that is destroyed. Any other object is
// kept only until the outermost operation ends. Restoring never raises; it logs warnings.
class TOPUndoLog final : private IKivObserver {
 public:
  TOPUndoLog();
  ~TOPUndoLog();

  // Operations nest. With `rollback`, the outermost one restores what was recorded since it began.
  void BeginOperation();
  void EndOperation(bool rollback);

  // Keeps the object's state and the members that the manager may write. Only within an operation.
  void RecordObject(TObject& object, const TOPFieldMapList& fieldMap, const TDbConnection* connection);

  // Notes that the tracker's snapshot of the object is about to change.
  void Touch(TObject& object, bool tracksUnobserved);

  // Restores all that was not written through one of `committed`, newest first, has the tracker discard the
  // snapshots that were touched, and clears the log.
  void Restore(IOPChangeTracker* tracker, std::span<TDbConnection* const> committed);
  void Clear();

 private:
  struct TEntry;

  void ObservedChanged(TObject* sender, TObservedOperation operation, void* data) override;

  // Makes `latest` the object's newest entry, if the object can be observed.
  bool Observe(TObject& object, TEntry* latest);
  TEntry* Latest(const TObject* object) const { return static_cast<TEntry*>(FObserved.Find(object)); }
  void DiscardSnapshots(IOPChangeTracker& tracker) const;

  std::vector<std::unique_ptr<TEntry>> FEntries;  // Oldest first.
  TOPPointerMap FObserved;                        // To each object's newest entry, or null.
  TOPPointerMap FTouched;
  int FDepth = 0;
  size_t FOperationStart = 0;
  bool FTouchedUnobserved = false;
  bool FRecorded = false;
  TOPInterfaceProbe<IOPPersistenceState> FStateProbe;
  TOPInterfaceProbe<TPersistent> FObservedProbe;
};

}  // namespace ledra
