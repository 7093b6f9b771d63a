/*
 * Reads the mapped members of an object into an array and compares two such arrays for changed
 * names. Slot i belongs to entry i of the field map, and an unreadable member leaves an error
 * value that later counts as a change.
 */
#include <ledra/snapshothooks.h>

#include <algorithm>

#include <ledra/fieldvalue.h>

namespace ledra {
namespace {

bool TryRead(const TObject& object, const TOPFieldMap& entry, TVariant& value) {
  try {
    return IsSupportedTypeKind(entry.PropertyKind()) && LedraReadFieldValue(object, entry, value);
  } catch (const EError&) {
    return false;  // Saving the member meets the same error, and reports it.
  }
}

}  // namespace

TOPVariantArray LedraCapturePropertyValues(const TObject& object, const TOPFieldMapList& fieldMap) {
  const TOPFieldMapArray& entries = fieldMap.AsArray();
  TOPVariantArray values(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The slot stays empty but is kept, so that later positions still match the map.
    if (!entries[i]->Has(foInKey) && !entries[i]->Has(foInUpdate)) continue;
    // LedraSameVariant finds an error value unequal even to another error, so an updatable member
    // that cannot be read is reported as dirty.
    if (!TryRead(object, *entries[i], values[i])) values[i] = TVariant::Error(1);
  }
  return values;
}

TStringList LedraComputeDirtyFields(const TOPVariantArray& snapshot, const TOPVariantArray& current,
                                    const TOPFieldMapList& fieldMap,
                                    std::span<const std::string> dirtyNames) {
  TStringList names;
  names.SetSorted(true);
  const TOPFieldMapArray& entries = fieldMap.AsArray();
  // Stops at the shortest of the three, as the map may have grown since the snapshot.
  for (size_t i = 0; i < std::min({entries.size(), snapshot.size(), current.size()}); ++i) {
    if (entries[i]->Has(foInUpdate) && !LedraSameVariant(snapshot[i], current[i]))
      names.Add(entries[i]->PropertyName());
  }
  // Marked names are added without regard to the map or foInUpdate.
  for (const std::string& name : dirtyNames) names.Add(name);
  return names;
}

}  // namespace ledra
