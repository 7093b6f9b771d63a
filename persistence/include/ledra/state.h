#pragma once

#include <cstdint>

namespace ledra {

// The application sets opsNew, opsUpdate and opsDelete; the manager sets the others.
enum TObjectPersistenceState : uint8_t {
  opsClean,    // As it was loaded or saved.
  opsKey,      // Only its key was loaded.
  opsNew,      // To be inserted.
  opsUpdate,   // To be updated.
  opsDelete,   // To be deleted when its list is saved.
  opsDeleted,  // Its row is gone, or marked as deleted.
};

// What an object needs in order to be saved, deleted or loaded by its key.
class IOPPersistenceState {
 public:
  virtual ~IOPPersistenceState() = default;
  virtual TObjectPersistenceState GetPersistenceState() const = 0;
  virtual void SetPersistenceState(TObjectPersistenceState state) = 0;
};

}  // namespace ledra
