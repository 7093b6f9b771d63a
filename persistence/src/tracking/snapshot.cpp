/*
 * Provides two trackers that compare arrays of property values: one stores the array in its own
 * entry, the other hands it to the object. Both capture and compare through the same two
 * functions, which match values to members by position in the field map. In the second tracker the
 * object also keeps its dirty names, and the entry is merely a link back to it.
 */
#include <ledra/snapshot.h>

#include <ledra/manager.h>

namespace ledra {
namespace {

// Wraps the values in a TObject, the type that the base tracker stores.
struct TOPVariantState : TObject {
  explicit TOPVariantState(TOPVariantArray values) : Values(std::move(values)) {}
  TOPVariantArray Values;
};

// Refers to the tracked object itself, so it may be used only while that object lives.
struct TOPSelfState : TObject {
  explicit TOPSelfState(IOPDirtyTracking& tracking) : Tracking(tracking) {}
  IOPDirtyTracking& Tracking;
};

void AddDifferences(const TOPVariantArray& snapshot, const TObject& object, const TOPFieldMapList& fieldMap,
                    std::span<const std::string> marked, TOPChangeNames& changes) {
  // The map must list its members in the same order as at the capture, or values of different
  // members are compared.
  const TOPVariantArray current = LedraCapturePropertyValues(object, fieldMap);
  for (const std::string& name : LedraComputeDirtyFields(snapshot, current, fieldMap, marked))
    changes.Add(name);
}

}  // namespace

TOPSnapshotManager::TOPSnapshotManager(TComponent* owner) : TOPObjectStateTracker(owner) {
  // Called in this body, where virtual calls already reach this class's overrides.
  SetManager(&OPManager());
}

std::unique_ptr<TObject> TOPSnapshotManager::CreateState(TObject& object, const TOPFieldMapList& fieldMap) {
  return std::make_unique<TOPVariantState>(LedraCapturePropertyValues(object, fieldMap));
}

void TOPSnapshotManager::CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                                      TOPChangeNames& changes) {
  AddDifferences(static_cast<TOPVariantState&>(state).Values, object, fieldMap, {}, changes);
}

TOPSelfTracker::TOPSelfTracker(TComponent* owner) : TOPObjectStateTracker(owner) { SetManager(&OPManager()); }

// Purges here because the base destructor can no longer reach ReleaseState below, and the objects
// would keep their snapshots.
TOPSelfTracker::~TOPSelfTracker() { TOPObjectStateTracker::PurgeAll(); }

void TOPSelfTracker::MarkDirty(TObject& object, std::string_view name) {
  // Goes straight to the object, so it works even if the tracker has no entry for it.
  if (auto* tracking = dynamic_cast<IOPDirtyTracking*>(&object)) tracking->MarkDirty(name);
}

std::unique_ptr<TObject> TOPSelfTracker::CreateState(TObject& object, const TOPFieldMapList& fieldMap) {
  auto* tracking = dynamic_cast<IOPDirtyTracking*>(&object);
  // An object that cannot keep its own snapshot is not tracked by this class.
  if (tracking == nullptr) return nullptr;
  tracking->SetSnapshot(LedraCapturePropertyValues(object, fieldMap));
  return std::make_unique<TOPSelfState>(*tracking);
}

void TOPSelfTracker::CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                                  TOPChangeNames& changes) {
  const IOPDirtyTracking& tracking = static_cast<TOPSelfState&>(state).Tracking;
  // The object may have lost its snapshot since the capture. Then nothing can be ruled out, and
  // each updatable member is reported as changed.
  if (TOPVariantArray snapshot; tracking.GetSnapshot(snapshot)) {
    return AddDifferences(snapshot, object, fieldMap, tracking.GetDirtyFields(), changes);
  }
  for (const TOPFieldMap& entry : fieldMap) changes.AddIf(entry.Has(foInUpdate), entry.PropertyName());
}

void TOPSelfTracker::ReleaseState(TObject& state, TObject&) {
  // Leaves no snapshot behind in an object that is no longer tracked.
  static_cast<TOPSelfState&>(state).Tracking.ClearSnapshot();
}

}  // namespace ledra
