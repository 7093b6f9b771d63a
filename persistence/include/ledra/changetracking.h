// How the manager learns which members of an object have changed, so that an update writes only those. A
// tracker, its manager and its objects are for one thread at a time.

#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <kiv/reflect/reflect.h>
#include <ledra/fields.h>

namespace ledra {

// The position of the last name that equals `name` in any case.
std::optional<size_t> IndexOfName(std::span<const std::string> names, std::string_view name);

// Names in the order given, each once whatever its case.
class TOPChangeNames {
 public:
  size_t Count() const { return FNames.size(); }
  const TUTF8StringArray& ToArray() const { return FNames; }

  void Add(std::string_view name) {
    if (!IndexOfName(FNames, name)) FNames.emplace_back(name);
  }
  void AddIf(bool condition, std::string_view name) {
    if (condition) Add(name);
  }

 private:
  TUTF8StringArray FNames;
};

// Copies of the entries that an update needs: the key, the version, and the changed ones that have
// foInUpdate.
std::unique_ptr<TOPFieldMapList> BuildChangedFieldMapList(const TOPFieldMapList& source,
                                                          std::span<const std::string> changed);

class IOPChangeTracker {
 public:
  // Remembers the object as it is now, and forgets it.
  virtual void Capture(TObject& object, const TOPFieldMapList& fieldMap) = 0;
  virtual void Discard(TObject& object) = 0;

  // The properties that differ from the capture, then those marked by hand. False, and no names, for an
  // object that is not tracked.
  virtual bool GetChanges(TObject& object, const TOPFieldMapList& fieldMap, TUTF8StringArray& names) = 0;
  virtual void MarkDirty(TObject& object, std::string_view name) = 0;

  // Forgets every object. It touches none that may have been destroyed.
  virtual void PurgeAll() = 0;

  // Whether it may hold objects of whose destruction it does not hear.
  virtual bool TracksUnobserved() const = 0;

 protected:
  ~IOPChangeTracker() = default;
};

// A manager. It has at most one tracker: attaching another replaces it.
class IOPChangeTrackerHost {
 public:
  virtual void AttachChangeTracker(TComponent& tracker) = 0;
  virtual void DetachChangeTracker() = 0;
  virtual TComponent* AttachedChangeTracker() const = 0;

 protected:
  ~IOPChangeTrackerHost() = default;
};

// No class; every class but the excluded ones; only the registered ones. Classes count exactly.
enum TOPTrackMode : uint8_t { tmNone, tmImplicit, tmExplicit };

// Keeps a state for each captured object; a descendant says what that is. It observes a TPersistent, and
// forgets it when it is destroyed.
class TOPObjectStateTracker : public TOPBaseComponent, public IOPChangeTracker, public IKivObserver {
 public:
  using TOPBaseComponent::TOPBaseComponent;

  // A descendant that overrides ReleaseState must call PurgeAll in its own destructor: this one comes too
  // late.
  ~TOPObjectStateTracker() override;

  // Also tracks objects that are no TPersistent. Discard such an object before destroying it, or the next one
  // of its class at its address inherits its state.
  bool TrackUnobserved = false;
  TOPTrackMode Mode = tmImplicit;

  // If positive, a new object beyond this number evicts the one that was first captured longest ago.
  int MaxEntries = 0;

  // Setting it leaves the old manager, if this is still its tracker, and joins the new one.
  TComponent* Manager() const { return FManager.Get(); }
  void SetManager(TComponent* manager);

  void RegisterClass(TClass type) { FTrackedClasses.insert(type); }
  void ExcludeClass(TClass type) { FExcludedClasses.insert(type); }
  bool IsClassTracked(TClass type) const;

  template <class T>
  void RegisterClass() {
    RegisterClass(ClassOf<T>());
  }
  template <class T>
  void ExcludeClass() {
    ExcludeClass(ClassOf<T>());
  }

  size_t Count() const { return FEntries.size(); }

  void Capture(TObject& object, const TOPFieldMapList& fieldMap) override;
  void Discard(TObject& object) override;
  void Purge(TObject& object) { Discard(object); }
  bool GetChanges(TObject& object, const TOPFieldMapList& fieldMap, TUTF8StringArray& names) override;
  void MarkDirty(TObject& object, std::string_view name) override;
  void PurgeAll() override;
  bool TracksUnobserved() const override { return TrackUnobserved; }

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraChangeTracking>; }

 protected:
  // Null means that the object is not to be tracked.
  virtual std::unique_ptr<TObject> CreateState(TObject& object, const TOPFieldMapList& fieldMap) = 0;

  // Adds the names of the members that differ from the state.
  virtual void CompareState(TObject& state, TObject& object, const TOPFieldMapList& fieldMap,
                            TOPChangeNames& changes) = 0;

  // Called when an object that is known to be alive is forgotten, but not when it is captured again.
  virtual void ReleaseState(TObject& /*state*/, TObject& /*object*/) {}

  void ObservedChanged(TObject* sender, TObservedOperation operation, void* data) override;

 private:
  struct TEntry {
    TObject* Object;
    TClass Class;
    TPersistent* Observed;  // The object, if it is observed and so known to be alive.
    std::shared_ptr<TObject> State;
    TOPChangeNames DirtyNames;
  };

  TEntry* FindEntry(const TObject& object);
  void AddEntry(TObject& object, std::unique_ptr<TObject> state);
  void DropEntry(const TObject* address, bool release);
  void DropOldest();

  TComponentLink<TComponent> FManager;
  std::list<TEntry> FEntries;  // Oldest first.
  std::unordered_map<const TObject*, std::list<TEntry>::iterator> FIndex;
  std::unordered_set<TClass> FTrackedClasses;
  std::unordered_set<TClass> FExcludedClasses;
};

}  // namespace ledra
