/*
 * Remembers the manager-written members and the state of objects, so that they can go back when
 * their rows do. RecordObject adds an entry per write, EndOperation undoes a failed outermost
 * operation, and Restore undoes the whole transaction. The entries of an observed object are
 * chained from the newest, held in FObserved, to the oldest. When such an object is destroyed, the
 * chain is walked and its entries lose their target. Clear must run before the log goes away,
 * since it detaches the log from the objects.
 */
#include "manager/undolog.h"

#include <algorithm>
#include <optional>

#include <ledra/fieldvalue.h>
#include <ledra/logging.h>
#include <ledra/state.h>

#include "manager/members.h"

namespace ledra {
namespace {

// The null mark is kept beside the value, because a 0 alone does not tell whether the member was
// null.
struct TUndoField {
  const TOPFieldMap* Entry;
  TTypedValue Value;
  bool IsNull;
};

void RecordField(std::vector<TUndoField>& fields, const TObject& object, const TOPFieldMap& entry) {
  const TMember* member = entry.FindMember(object);
  if (member == nullptr || entry.PropertyKind() == tkClass) return;
  try {
    fields.push_back({&entry, member->Copy(object), LedraIsFieldNull(object, entry)});
  } catch (const std::exception&) {
    // If the operation needs a member that cannot be read, it will say so itself.
  }
}

void RestoreField(TObject& object, const TUndoField& field) {
  const TOPFieldMap& entry = *field.Entry;
  entry.Member(object).Restore(object, field.Value);
  if (entry.Has(foNullable)) LedraSetPropNull(object, entry.PropertyName(), entry.PropInfo, field.IsNull);
}

// A member that cannot be restored is logged, and the remaining ones still get their turn.
void TryRestoring(const TObject& object, std::string_view name, const auto& restore) {
  try {
    restore();
  } catch (const std::exception& error) {
    OPLogger().LogWarning(nullptr, "Rollback: cannot restore %s.%s: %s", object.ClassName(), name,
                          error.what());
  }
}

}  // namespace

struct TOPUndoLog::TEntry {
  void Restore() const {
    if (Target == nullptr) return;
    for (const TUndoField& field : Fields) {
      TryRestoring(*Target, field.Entry->PropertyName(), [&] { RestoreField(*Target, field); });
    }
    if (Stateful != nullptr)
      TryRestoring(*Target, "PersistenceState", [&] { Stateful->SetPersistenceState(State); });
  }

  TObject* Target;  // Null once it is destroyed.
  const TDbConnection* Connection;
  // Stays valid while the vector grows, since the entries live on the heap and just their owners
  // move.
  TEntry* Previous;  // Of the same object.
  IOPPersistenceState* Stateful;
  TObjectPersistenceState State = opsClean;
  // If false, nobody reports the object's destruction, so the entry must not outlive the
  // operation.
  bool IsObserved = false;
  std::vector<TUndoField> Fields;
};

TOPUndoLog::TOPUndoLog() = default;
TOPUndoLog::~TOPUndoLog() { Clear(); }

void TOPUndoLog::BeginOperation() {
  // Nested operations share the outermost start, so a failure there undoes what they recorded too.
  if (FDepth++ == 0) FOperationStart = FEntries.size();
}

void TOPUndoLog::EndOperation(bool rollback) {
  if (--FDepth > 0) return;
  while (rollback && FEntries.size() > FOperationStart) {
    const std::unique_ptr<TEntry> entry = std::move(FEntries.back());
    FEntries.pop_back();
    // The map must point to the previous entry before this one is freed at the end of the pass, or
    // a later destruction would follow a dangling pointer. With no previous entry the key stays,
    // so that Clear can still detach.
    if (entry->Target != nullptr && entry->IsObserved) FObserved.Put(entry->Target, entry->Previous);
    entry->Restore();
  }
  // After success as well, entries of unobserved objects go: the caller may destroy such an object
  // before the transaction ends, and Restore would then write to freed memory.
  const auto isDone = [](const std::unique_ptr<TEntry>& entry) {
    return entry->Target == nullptr || !entry->IsObserved;
  };
  const auto start = FEntries.begin() + static_cast<ptrdiff_t>(FOperationStart);
  FEntries.erase(std::remove_if(start, FEntries.end(), isDone), FEntries.end());
}

void TOPUndoLog::RecordObject(TObject& object, const TOPFieldMapList& fieldMap,
                              const TDbConnection* connection) {
  FRecorded = true;
  auto entry = std::make_unique<TEntry>(TEntry{&object, connection, nullptr, FStateProbe(object)});
  if (entry->Stateful != nullptr) entry->State = entry->Stateful->GetPersistenceState();
  for (const TOPFieldMap* field : fieldMap.AsArray()) {
    if (IsManagerWrittenField(*field)) RecordField(entry->Fields, object, *field);
  }
  TEntry& added = *FEntries.emplace_back(std::move(entry));
  // Read before Observe, which makes the new entry the latest one.
  added.Previous = Latest(&object);
  added.IsObserved = Observe(object, &added);
}

// Notes an object whose snapshot a rollback must discard. Passing the latest entry back leaves the
// chain as it is.
void TOPUndoLog::Touch(TObject& object, bool tracksUnobserved) {
  if (Observe(object, Latest(&object))) {
    FTouched.Put(&object);
  } else if (tracksUnobserved) {
    FTouchedUnobserved = true;
  }
}

bool TOPUndoLog::Observe(TObject& object, TEntry* latest) {
  TPersistent* observed = FObservedProbe(object);
  if (observed == nullptr) return false;
  FObserved.Put(&object, latest);
  observed->AttachObserver(*this);
  return true;
}

// The sender is half destroyed, so only its address counts.
void TOPUndoLog::ObservedChanged(TObject* sender, TObservedOperation operation, void*) {
  if (operation != ooFree) return;
  // The whole chain is cleared, since the object may have been written several times in this
  // transaction.
  for (TEntry* entry = Latest(sender); entry != nullptr; entry = entry->Previous) entry->Target = nullptr;
  FObserved.Remove(sender);
  FTouched.Remove(sender);
}

void TOPUndoLog::Restore(IOPChangeTracker* tracker, std::span<TDbConnection* const> committed) {
  // Newest first, so the oldest values win: if two saves took a version from 1 to 3, the entries
  // put back 2 and then 1.
  for (size_t i = FEntries.size(); i-- > 0;) {
    const TEntry& entry = *FEntries[i];
    // Rows on a committed connection have kept the new values, so their objects do too.
    if (std::ranges::count(committed, entry.Connection) == 0) entry.Restore();
  }
  // Must precede Clear, which empties the set of touched objects.
  if (tracker != nullptr) DiscardSnapshots(*tracker);
  Clear();
}

// A failure here is only logged, so that Restore still reaches Clear.
void TOPUndoLog::DiscardSnapshots(IOPChangeTracker& tracker) const {
  try {
    // An object that could not be observed may be gone, so it cannot be named to the tracker.
    if (FTouchedUnobserved && FRecorded) return tracker.PurgeAll();
    FTouched.ForEachKey<TObject>([&](TObject& object) { tracker.Discard(object); });
  } catch (const std::exception& error) {
    OPLogger().LogWarning(nullptr, "Rollback: cannot discard snapshots: %s", error.what());
  }
}

void TOPUndoLog::Clear() {
  // The cast holds because Observe adds an object only after finding it to be a TPersistent.
  // Detaching comes first, as FObserved is the list of whom to detach from.
  FObserved.ForEachKey<TObject>(
      [&](TObject& object) { static_cast<TPersistent&>(object).DetachObserver(*this); });
  FObserved.Clear();
  FTouched.Clear();
  FEntries.clear();
  FOperationStart = 0;
  FTouchedUnobserved = false;
  FRecorded = false;
}

}  // namespace ledra
