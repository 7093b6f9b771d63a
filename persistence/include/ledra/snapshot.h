// Trackers that compare an object with a copy of its values. A new tracker attaches itself to OPManager();
// use SetManager to give it to another manager.

#pragma once

#include <memory>
#include <string_view>

#include <ledra/changetracking.h>
#include <ledra/snapshothooks.h>

namespace ledra {

// Keeps the copies itself. It reports changes in sorted order.
class TOPSnapshotManager : public TOPObjectStateTracker {
 public:
  explicit TOPSnapshotManager(TComponent* owner = nullptr);

 protected:
  std::unique_ptr<TObject> CreateState(TObject& object, const TOPFieldMapList& fieldMap) override;
  void CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                    TOPChangeNames& changes) override;
};

// Leaves the copies and the marks with objects that implement IOPDirtyTracking, and tracks no others. In one
// that has no snapshot, everything counts as changed.
class TOPSelfTracker : public TOPObjectStateTracker {
 public:
  explicit TOPSelfTracker(TComponent* owner = nullptr);
  ~TOPSelfTracker() override;

  void MarkDirty(TObject& object, std::string_view name) override;

 protected:
  std::unique_ptr<TObject> CreateState(TObject& object, const TOPFieldMapList& fieldMap) override;
  void CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                    TOPChangeNames& changes) override;
  void ReleaseState(TObject& state, TObject& object) override;
};

}  // namespace ledra
