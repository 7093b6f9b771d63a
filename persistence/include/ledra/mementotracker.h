#pragma once

#include <memory>

#include <ledra/memento.h>

namespace ledra {

// Keeps a memento of each object: its own if it implements IOPMementoSource, or else one from
// OPDefaultMementoFactory. A new tracker attaches itself to OPManager(); use SetManager to give it to another
// manager.
class TOPMementoTracker : public TOPObjectStateTracker {
 public:
  explicit TOPMementoTracker(TComponent* owner = nullptr);

  // Without it, only objects that make their own mementos are tracked.
  bool UseDefaultFactory = true;

 protected:
  std::unique_ptr<TObject> CreateState(TObject& object, const TOPFieldMapList& fieldMap) override;
  void CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                    TOPChangeNames& changes) override;
};

}  // namespace ledra
