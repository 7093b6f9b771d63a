/*
 * Remembers the state of loaded objects, so that an update can be limited to the members that have
 * changed. Capture stores a state made by a subclass, GetChanges has the subclass compare it with
 * the object and adds the names marked by hand, and DropEntry removes it. FEntries holds the
 * entries in order of insertion and FIndex finds them by address, so both must change together.
 * Observed objects report their destruction, which removes their entries.
 */
#include <ledra/changetracking.h>

#include <kiv/core/stringmap.h>

namespace ledra {

std::optional<size_t> IndexOfName(std::span<const std::string> names, std::string_view name) {
  for (size_t i = names.size(); i-- > 0;) {
    if (SameText(names[i], name)) return i;
  }
  return std::nullopt;
}

std::unique_ptr<TOPFieldMapList> BuildChangedFieldMapList(const TOPFieldMapList& source,
                                                          std::span<const std::string> changed) {
  auto needed = std::make_unique<TOPFieldMapList>();
  for (const TOPFieldMap* entry : source.AsArray()) {
    // A changed member that is not updatable is left out, while key and version members are kept
    // whether changed or not.
    const bool isChanged = entry->Has(foInUpdate) && IndexOfName(changed, entry->PropertyName());
    if (isChanged || entry->Has(foInKey) || entry->Has(foVersion)) needed->Add().Assign(*entry);
  }
  return needed;
}

TOPObjectStateTracker::~TOPObjectStateTracker() {
  SetManager(nullptr);
  // Qualified, as overrides of derived classes are out of reach here. A class that overrides
  // ReleaseState has to purge in its own destructor.
  TOPObjectStateTracker::PurgeAll();
}

void TOPObjectStateTracker::SetManager(TComponent* manager) {
  if (manager == Manager()) return;
  auto* old = dynamic_cast<IOPChangeTrackerHost*>(Manager());
  // The old host may have been given another tracker since; that one must stay attached.
  if (old != nullptr && old->AttachedChangeTracker() == this) old->DetachChangeTracker();
  FManager.Reset(manager);
  if (auto* host = dynamic_cast<IOPChangeTrackerHost*>(manager)) host->AttachChangeTracker(*this);
}

bool TOPObjectStateTracker::IsClassTracked(TClass type) const {
  // Classes are matched exactly, so listing a base class does not cover its descendants. A mode
  // other than these two tracks nothing.
  return Mode == tmExplicit ? FTrackedClasses.contains(type)
                            : Mode == tmImplicit && !FExcludedClasses.contains(type);
}

void TOPObjectStateTracker::Capture(TObject& object, const TOPFieldMapList& fieldMap) {
  if (!IsClassTracked(ClassOf(object))) return;
  const bool canTrack = TrackUnobserved || dynamic_cast<TPersistent*>(&object) != nullptr;
  std::unique_ptr<TObject> state = canTrack ? CreateState(object, fieldMap) : nullptr;
  // Without a new state, an older one would be compared against an outdated load, so its entry
  // goes too.
  if (!state) return TOPObjectStateTracker::Discard(object);

  // Looked up after CreateState, whose getters may load objects and so evict entries.
  TEntry* entry = FindEntry(object);
  if (entry == nullptr) return AddEntry(object, std::move(state));
  // A repeated capture keeps the entry's place in the order, so it does not delay its eviction.
  entry->State = std::move(state);
  entry->DirtyNames = {};
}

void TOPObjectStateTracker::Discard(TObject& object) {
  if (FindEntry(object) != nullptr) DropEntry(&object, true);
}

bool TOPObjectStateTracker::GetChanges(TObject& object, const TOPFieldMapList& fieldMap,
                                       TUTF8StringArray& names) {
  names.clear();
  const TEntry* entry = FindEntry(object);
  // False means that nothing is known about the object; true with no names means that it is
  // unchanged.
  if (entry == nullptr) return false;
  // Taken first: a getter that loads other objects may evict this one.
  const TUTF8StringArray marked = entry->DirtyNames.ToArray();
  const std::shared_ptr<TObject> state = entry->State;

  TOPChangeNames changes;
  CompareState(*state, object, fieldMap, changes);
  for (const std::string& name : marked) changes.Add(name);
  names = changes.ToArray();
  return true;
}

void TOPObjectStateTracker::MarkDirty(TObject& object, std::string_view name) {
  if (TEntry* entry = FindEntry(object)) entry->DirtyNames.Add(name);
}

void TOPObjectStateTracker::PurgeAll() {
  while (!FEntries.empty()) DropOldest();
}

// The sender is half destroyed, so only its address counts.
void TOPObjectStateTracker::ObservedChanged(TObject* sender, TObservedOperation operation, void*) {
  // No release here, since ReleaseState would be handed the half-destroyed object.
  if (operation == ooFree && FIndex.contains(sender)) DropEntry(sender, false);
}

auto TOPObjectStateTracker::FindEntry(const TObject& object) -> TEntry* {
  const auto* position = FindValue(FIndex, &object);
  if (position == nullptr) return nullptr;
  // An unobserved object gives no notice when it is freed, so its entry can remain when an object
  // of another class takes the address.
  if ((*position)->Class->Id() == typeid(object)) return &**position;
  DropEntry(&object, false);  // It belongs to an earlier object at this address.
  return nullptr;
}

void TOPObjectStateTracker::AddEntry(TObject& object, std::unique_ptr<TObject> state) {
  while (MaxEntries > 0 && Count() >= static_cast<size_t>(MaxEntries)) DropOldest();
  // Null for an object that is not a TPersistent; it is then tracked without notice of its
  // destruction.
  auto* observed = dynamic_cast<TPersistent*>(&object);
  FIndex[&object] = FEntries.insert(FEntries.end(), {&object, ClassOf(object), observed, std::move(state)});
  if (observed != nullptr) observed->AttachObserver(*this);
}

void TOPObjectStateTracker::DropEntry(const TObject* address, bool release) {
  // The address must be tracked, as extract gives an empty node otherwise. The entry leaves both
  // containers before the calls below, so that code they run no longer finds it.
  const auto position = FIndex.extract(address).mapped();
  const TEntry entry = std::move(*position);
  FEntries.erase(position);
  if (entry.Observed != nullptr) entry.Observed->DetachObserver(*this);
  if (release) ReleaseState(*entry.State, *entry.Object);
}

void TOPObjectStateTracker::DropOldest() {
  // An unobserved object may be gone already, so its pointer must not be passed to ReleaseState.
  DropEntry(FEntries.front().Object, FEntries.front().Observed != nullptr);
}

}  // namespace ledra
