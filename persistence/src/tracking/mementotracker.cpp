/*
 * Supplies the change tracker with mementos as its stored state and lets each memento do the
 * comparison.
 */
#include <ledra/mementotracker.h>

#include <ledra/manager.h>

namespace ledra {

TOPMementoTracker::TOPMementoTracker(TComponent* owner) : TOPObjectStateTracker(owner) {
  SetManager(&OPManager());
}

std::unique_ptr<TObject> TOPMementoTracker::CreateState(TObject& object, const TOPFieldMapList& fieldMap) {
  // The object's own memento comes before the default factory. A null result makes Capture drop
  // the object's entry.
  if (const auto* source = dynamic_cast<const IOPMementoSource*>(&object)) return source->CreateMemento();
  if (!UseDefaultFactory || OPDefaultMementoFactory == nullptr) return nullptr;
  return OPDefaultMementoFactory(&object, &fieldMap);
}

void TOPMementoTracker::CompareState(TObject& state, TObject& object, const TOPFieldMapList&,
                                     TOPChangeNames& changes) {
  // The cast relies on CreateState handing out only mementos.
  for (const std::string& name : static_cast<TOPMemento&>(state).GetChanges(&object)) changes.Add(name);
}

}  // namespace ledra
