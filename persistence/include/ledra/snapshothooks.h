// Snapshots of an object's values, for the trackers that compare them.

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stringlist.h>
#include <ledra/fields.h>

namespace ledra {

// One value for each entry of a field map, in its order.
using TOPVariantArray = std::vector<TVariant>;

// An object that keeps its own snapshot, and its own marks of what has changed.
class IOPDirtyTracking {
 public:
  virtual ~IOPDirtyTracking() = default;
  virtual void SetSnapshot(TOPVariantArray values) = 0;
  virtual bool GetSnapshot(TOPVariantArray& values) const = 0;  // False if it has none.
  virtual void MarkDirty(std::string_view name) = 0;
  virtual TUTF8StringArray GetDirtyFields() const = 0;
  virtual void ClearSnapshot() = 0;
};

// Reads the entries that have foInKey or foInUpdate; the others are empty. One that cannot be read is an
// error Variant, and so always counts as changed.
TOPVariantArray LedraCapturePropertyValues(const TObject& object, const TOPFieldMapList& fieldMap);

// The properties with foInUpdate whose two values differ, and `dirtyNames`: sorted, and each once.
TStringList LedraComputeDirtyFields(const TOPVariantArray& snapshot, const TOPVariantArray& current,
                                    const TOPFieldMapList& fieldMap,
                                    std::span<const std::string> dirtyNames = {});

}  // namespace ledra
